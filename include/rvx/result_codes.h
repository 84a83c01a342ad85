#pragma once
// Result codes every interface and product operation returns; 0 is success.
namespace rvx {
constexpr int kResultSuccess = 0;
constexpr int kResultMissingArgument = 101;
// What an operation answers when something unforeseen stops it.
constexpr int kResultUnexpectedFailure = kResultMissingArgument;
constexpr int kResultBusy = 200;
constexpr int kResultMissingBinary = 201;
constexpr int kResultPhoneNotFound = 300;
constexpr int kResultNotIdentified = 301;
constexpr int kResultNoProduct = 302;
constexpr int kResultFileListUnreadable = 400;
constexpr int kResultEmptyInput = 700;
constexpr int kResultUserRefused = 1100;
}  // namespace rvx
