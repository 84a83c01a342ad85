/*
 * Builds backup ids as plain text from a prefix, a second count and a draw; the one-argument form
 * only supplies the current time.
 */
#include "product/rules/backup_id.h"

#include <ctime>
#include <random>

namespace rvx {
namespace {

constexpr int kLargestDraw = 32767;
constexpr std::size_t kMaxIdLength = 1023;

}  // namespace

std::wstring MakeBackupId(const std::wstring& prefix, std::int64_t secondsSince1970) {
    // Seeding with the time makes the id repeatable: the same prefix and second give the same
    // text.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(secondsSince1970));
    std::uniform_int_distribution<int> draw(0, kLargestDraw);
    std::wstring id = prefix + std::to_wstring(secondsSince1970) + std::to_wstring(draw(generator));
    if (id.size() > kMaxIdLength) id.resize(kMaxIdLength);
    return id;
}

std::wstring MakeBackupId(const std::wstring& prefix) {
    return MakeBackupId(prefix, static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace rvx
