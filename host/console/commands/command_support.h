#pragma once
// What several commands share: one interface call run and shown, the phone's
// identity for the operations that check it, result files kept with --save,
// function flags as text.
#include <functional>
#include <string>
#include <vector>

#include "host/console/commands/command.h"
#include "host/host_objects/host_objects.h"

namespace rvx::console {

// What RunOperation answers for a call it did not start after a Ctrl-C.
constexpr int kResultInterrupted = -1;
// What the module answers when it has no product for the connection: no
// phone there (one restarting after a flash, too), or a model it does not serve.
constexpr int kResultNoProduct = 302;

// Runs one interface call with its progress shown and its result recorded
// (text, or the JSON document's `key`).
int RunOperation(Context& context, const std::string& operation, const std::string& key,
                 const std::function<int(IString* errorText)>& call);

// The phone as GetPhoneInfo describes it.
struct PhoneRead {
    int result = 0;
    hostobj::HostPhoneInformation info;
    hostobj::HostUpdateInformation update;
    int updateFilled = 0;
};

// GetPhoneInfo on the context's connection, without showing anything.
void ReadPhone(Context& context, bool withOffers, PhoneRead& read);
// The identifier the identity check expects (the phone's IMEI), read first.
bool IdentifyForOperation(Context& context, hostobj::HostPhoneIdentifier& identifier);

// Keeps `bytes` as `name` in the --save folder, when one was given.
void SaveResultFile(Context& context, const std::string& name, const std::vector<char>& bytes);

std::string FlagsText(hostobj::HostFunctionSupport& functions);
Json FlagsJson(hostobj::HostFunctionSupport& functions);
std::string Bytes(std::size_t size);
std::string ConnectionText(const Context& context);
// `path` from the directory the console was started in; the set-ups make
// every path option absolute as it is parsed.
std::string AbsolutePath(const std::string& path);
// Why a file a command reads cannot be read, checked before anything is
// deployed; empty when it is there or none was named.
std::string InputFileProblem(const std::string& path);
std::vector<std::string> Texts(const std::vector<std::wstring>& items);

}  // namespace rvx::console
