/*
 * Logs each call and keeps a copy of every connection added.
 */
#include "host/test_host/connection_list_recorder.h"

#include "host/host_objects/text.h"

namespace rvx::testhost {

using hostobj::CopyText;

void ConnectionListRecorder::Placeholder1() { Log(L"Placeholder1"); }
void ConnectionListRecorder::Placeholder2() { Log(L"Placeholder2"); }

void ConnectionListRecorder::AddConnection(const wchar_t* id, int state, const wchar_t* name) {
    Log(L"AddConnection", id, state, name);
    // The texts are copied here, so the record does not depend on the caller's buffers after the
    // call.
    connections_.Add(ConnectionRecord{CopyText(id), state, CopyText(name)});
}

}  // namespace rvx::testhost
