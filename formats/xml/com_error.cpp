/*
 * Formats the error text once, at construction, so what() can be noexcept and just return a stored
 * pointer.
 */
#include "formats/xml/com_error.h"

#include <cstdio>

#include "platform/platform.h"

namespace rvx::xml {

ComError::ComError(HResult hr, std::wstring description, bool hasErrorInfo)
    : hr_(hr), hasErrorInfo_(hasErrorInfo), description_(std::move(description)) {
    char code[16];
    // Ten characters plus the terminator fit in 16.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr_));
    message_ = std::string("XML error ") + code;
    // Reads the member because the parameter has been moved from.
    if (!description_.empty()) message_ += ": " + platform::WideToUtf8(description_);
}

}  // namespace rvx::xml
