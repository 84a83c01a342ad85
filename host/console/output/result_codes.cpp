/*
 * Turns the module's numeric result codes into text for a person, alone or behind the number.
 */
#include "host/console/output/result_codes.h"

#include "rvx/result_codes.h"

namespace rvx::console {

// Codes without a case of their own fall to the default, so there is a text for any int. A code
// newly added to the module needs a case here to get its own meaning.
std::string ResultMeaning(int code) {
    switch (code) {
        case kResultSuccess: return "success";
        case kResultMissingArgument: return "a required argument is missing or a precondition failed";
        case kResultBusy: return "the phone is busy with another operation";
        case kResultMissingBinary: return "a required output block is missing";
        case kResultPhoneNotFound: return "phone not found";
        case kResultNotIdentified: return "the phone could not be identified";
        case kResultNoProduct:
            return "no product for the connection: no phone there, or a model the module does not serve";
        case kResultFileListUnreadable: return "the firmware package's file list cannot be read";
        case kResultEmptyInput: return "empty input: nothing to write";
        case kResultUserRefused: return "the user check refused the user";
        default: return "a result code the module does not document";
    }
}

// The number stays in front, so a code with only the default text can still be told apart.
std::string ResultWithMeaning(int code) { return std::to_string(code) + " (" + ResultMeaning(code) + ")"; }

}  // namespace rvx::console
