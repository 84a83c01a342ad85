#pragma once
// The host's model catalogue: a list that hands out entries it owns.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/host_objects/call_log.h"
#include "host/host_objects/function_support.h"
#include "host/host_objects/owned_list.h"
#include "host/host_objects/strings.h"
#include "rvx/host.h"

namespace rvx::hostobj {

class HostModelEntry final : public IModelEntry, public Logged {
public:
    void Placeholder1() override;
    IStringList* GetConnectionDevices() override;
    void Placeholder3() override;
    IFunctionSupport* GetFunctionSupport() override;
    void Placeholder5() override;
    void Placeholder6() override;
    void SetModelName(const wchar_t* text) override;
    // A null block or a size below 1 leaves the image empty.
    void SetModelImage(const char* data, int size) override;

    HostStringList& ConnectionDevices() { return devices_; }
    HostFunctionSupport& Functions() { return functions_; }
    const std::wstring& ModelName() const { return name_; }
    const std::vector<char>& Image() const { return image_; }

private:
    HostStringList devices_;
    HostFunctionSupport functions_;
    std::wstring name_;
    std::vector<char> image_;
};

class HostModelList final : public IModelList, public Logged {
public:
    void Placeholder1() override;
    void Placeholder2() override;
    // A new entry owned by the list; null once the list holds the number of
    // entries given to FailAfter.
    IModelEntry* AddModel() override;

    void FailAfter(std::size_t entries) { limit_ = entries; }
    std::size_t Size() const { return entries_.Size(); }
    HostModelEntry* At(std::size_t index) const { return entries_.At(index); }

private:
    OwnedList<HostModelEntry> entries_;
    std::optional<std::size_t> limit_;
};

}  // namespace rvx::hostobj
