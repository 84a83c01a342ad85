/*
 * Turns the result codes of the C control functions into exceptions and their text buffers into
 * strings. The lab's state stays in its library: a Phone holds just a number, so copies of it act
 * on the same simulated phone. AddPhone comes first, then Set calls, which can be chained, and
 * Attach to plug the phone in. After Reset an old Phone object still has its number, but the lab
 * has no such phone until it is added again.
 */
#pragma once
// A C++ face over the lab's control functions, compiled into the program
// that includes it. Failures throw std::runtime_error, so a test that sets
// up the lab wrongly fails where it did.
#include <stdexcept>
#include <string>

#include "phone_lab/control.h"

namespace phone_lab {

// `what` becomes the start of the message: a result of 6 while attaching reads "attaching failed
// with 6".
inline void Check(int result, const std::string& what) {
    if (result != PHONE_LAB_OK) throw std::runtime_error(what + " failed with " + std::to_string(result));
}

class Phone {
public:
    // Only refers to a phone by number; creating one in the lab is AddPhone's work.
    explicit Phone(int number) : number_(number) {}
    int Number() const { return number_; }

    Phone& Set(const std::string& key, const std::string& value) {
        Check(PhoneLab_SetField(number_, key.c_str(), value.c_str()), "setting " + key);
        return *this;
    }
    Phone& Set(const std::string& key, int value) { return Set(key, std::to_string(value)); }

    // Room for 1023 bytes and the terminator. A longer value is refused by the lab and throws
    // here; it is not cut.
    std::string Get(const std::string& key) const {
        char text[1024] = {};
        Check(PhoneLab_GetField(number_, key.c_str(), text, sizeof text), "reading " + key);
        return text;
    }

    Phone& Attach() {
        Check(PhoneLab_Attach(number_), "attaching");
        return *this;
    }
    Phone& Detach() {
        Check(PhoneLab_Detach(number_), "detaching");
        return *this;
    }

private:
    int number_;
};

inline void Reset() { Check(PhoneLab_Reset(), "reset"); }

// A new phone `number` of `model` with the model's defaults, detached.
inline Phone AddPhone(int number, const std::string& model) {
    Check(PhoneLab_AddPhone(number, model.c_str()), "adding phone " + std::to_string(number));
    return Phone(number);
}

// The order differs from the C function, which takes the phone before the result. Here the phone
// comes last so that it can be left out.
inline void InjectFault(const std::string& call, int result, int times = PHONE_LAB_ONCE,
                        int phone = PHONE_LAB_ANY_PHONE) {
    Check(PhoneLab_InjectFault(call.c_str(), phone, result, times), "injecting a fault in " + call);
}

inline int CallCount(const std::string& call, int phone = PHONE_LAB_ANY_PHONE) {
    // Check does not fit here, as a good answer is often not 0. A count is never negative, so -1
    // can only mean an unknown name.
    int count = PhoneLab_CallCount(call.c_str(), phone);
    if (count < 0) throw std::runtime_error("no call named " + call);
    return count;
}

inline void SetClockFactor(double factor) { Check(PhoneLab_SetClockFactor(factor), "setting the clock factor"); }

inline void UseLabFile(const std::string& path) { Check(PhoneLab_UseLabFile(path.c_str()), "using " + path); }

inline std::string LabFilePath() {
    char path[4096] = {};
    Check(PhoneLab_LabFilePath(path, sizeof path), "reading the lab file path");
    return path;
}

}  // namespace phone_lab
