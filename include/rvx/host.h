/*
 * Interfaces through which results, progress and questions travel between module and host. Lists
 * such as IModelList create an entry on request and return it to be filled through its setters,
 * while IDeviceConnectionList takes all values in one call. A placeholder's number is its
 * one-based position in its table.
 */
#pragma once
// Interfaces the host implements and the module calls by table position.
// Positions the module never calls are placeholders that keep the layout.
#include "rvx/values.h"

// Passed into OnProgress, whose receiver pulls the values out through these getters.
class IProgress {
public:
    virtual int GetActivity() = 0;
    virtual const wchar_t* GetProgressText() = 0;
    virtual int GetProgressValue1() = 0;
    virtual int GetProgressValue2() = 0;
};

class IHostCallback {
public:
    virtual void Placeholder1() = 0;
    virtual int OnProgress(const wchar_t* callerId, IProgress* progress) = 0;
    virtual int RequestUserAction(const wchar_t* callerId, int kind, int value, const wchar_t* title,
                                  const wchar_t* message, IStringList* options, int buttons, int* answer,
                                  IString* answerText) = 0;
};

// Passed along with an alert; the pointer can be null, as the host's recorder allows for.
class IDeviceConnection {
public:
    virtual const wchar_t* GetConnectionId() = 0;
    virtual int GetConnectionState() = 0;
    virtual const wchar_t* GetConnectionName() = 0;
};

class IDeviceConnectionList {
public:
    // Without these two, AddConnection would move from the third table position to the first.
    virtual void Placeholder1() = 0;
    virtual void Placeholder2() = 0;
    virtual void AddConnection(const wchar_t* id, int state, const wchar_t* name) = 0;
};

class IConnectionAlert {
public:
    virtual void OnConnectionChanged(const wchar_t* text, IDeviceConnection* connection) = 0;
};

// Not interchangeable with IModelInfo despite the similar operations: GetConnectionDevices is
// second here and third there.
class IModelEntry {
public:
    virtual void Placeholder1() = 0;
    virtual IStringList* GetConnectionDevices() = 0;
    virtual void Placeholder3() = 0;
    virtual IFunctionSupport* GetFunctionSupport() = 0;
    virtual void Placeholder5() = 0;
    virtual void Placeholder6() = 0;
    virtual void SetModelName(const wchar_t* text) = 0;
    // The size is signed here but unsigned in IModelInfo::SetImage.
    virtual void SetModelImage(const char* data, int size) = 0;
};

class IModelList {
public:
    virtual void Placeholder1() = 0;
    virtual void Placeholder2() = 0;
    virtual IModelEntry* AddModel() = 0;
};

class IModelInfo {
public:
    virtual const wchar_t* GetDisplayName() = 0;
    virtual void SetDisplayName(const wchar_t* text) = 0;
    virtual IStringList* GetConnectionDevices() = 0;
    virtual void Placeholder4() = 0;
    virtual IFunctionSupport* GetFunctionSupport() = 0;
    virtual void Placeholder6() = 0;
    virtual void SetImage(const char* data, unsigned int size) = 0;
};
