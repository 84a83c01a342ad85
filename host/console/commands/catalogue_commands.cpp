// The module's model catalogue and connection table.
#include "host/console/commands/catalogue_commands.h"

#include "host/console/commands/command_support.h"
#include "host/console/output/texts.h"
#include "host/console/runtime/connection_slots.h"

namespace rvx::console {

// Has the module fill a list owned here and builds the table and the JSON list from it in one
// pass. The code is not checked in between: when the call fails, or Ctrl-C kept it from starting,
// whatever the list holds is shown and the code goes back to the caller.
int ModelsCommand(Context& context) {
    hostobj::HostModelList models;
    int code = RunOperation(context, "GetAllModels", "result", [&](IString* error) {
        return context.session.Main().GetAllModels(kCallerId, &models, error);
    });
    Json list = Json::array();
    std::vector<Row> rows;
    for (std::size_t i = 0; i < models.Size(); ++i) {
        hostobj::HostModelEntry& entry = *models.At(i);
        std::vector<std::string> devices = Texts(entry.ConnectionDevices().Items());
        // Of the picture only its size is given, here and in the JSON list.
        rows.push_back({Narrow(entry.ModelName()), Bytes(entry.Image().size()), Join(devices, ", "),
                        FlagsText(entry.Functions())});
        list.push_back({{"name", Narrow(entry.ModelName())},
                        {"picture_bytes", entry.Image().size()},
                        {"connection_devices", devices},
                        {"functions", FlagsJson(entry.Functions())}});
    }
    context.screen.Document()["models"] = list;
    context.screen.ShowTable({"model", "picture", "connection devices", "functions 1-6"}, rows);
    return code;
}

// Works like ModelsCommand, with the slots and their ports as rows.
int ConnectionsCommand(Context& context) {
    ConnectionList connections;
    int code = RunOperation(context, "GetConnections", "result", [&](IString* error) {
        return context.session.Main().GetConnections(kCallerId, &connections, error);
    });
    Json list = Json::array();
    std::vector<Row> rows;
    for (const SlotAlert& entry : connections.Entries()) {
        // State 1 reads as connected and any other value as disconnected; the JSON entry keeps the
        // number itself.
        rows.push_back({entry.id, entry.state == 1 ? "connected" : "disconnected", entry.name});
        list.push_back({{"id", entry.id}, {"state", entry.state}, {"name", entry.name}});
    }
    context.screen.Document()["connections"] = list;
    context.screen.ShowTable({"slot", "state", "port"}, rows);
    return code;
}

}  // namespace rvx::console
