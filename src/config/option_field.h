// Where an option's value lives: a member of the records a reader fills,
// named by a member pointer and reached through the records.
#pragma once

#include <cstddef>
#include <type_traits>

#include "config/host_address.h"
#include "config/options.h"

// Why a reader did not take a value or a host: empty text when it took all.
struct OptionProblem {
    char text[kHostProblemCapacity];
    bool hostRefused;  // a host was given and refused: no other may be offered in its place
};

// What a reader fills: the records and the marks that say what was given.
struct OptionTargets {
    char *host;
    ULONG *port;
    char *password;
    ViewerOptions *viewer;
    ProtocolOptions *protocol;
    bool *hostGiven;
    bool *passwordGiven;
    CONST_STRPTR *faultSubject;  // what an error is about (a tool type's name), or none
    OptionProblem *problem;  // why something was not taken, or none
};

enum class FieldType : UBYTE { kNone, kFlag, kUnsigned, kSigned, kText };

// Where an option's value lives in the records.
struct OptionField {
    FieldType type = FieldType::kNone;
    size_t capacity = 0;  // a text's room with its NUL
    void *(*locate)(const OptionTargets &targets) = nullptr;

    [[nodiscard]] constexpr bool present() const { return type != FieldType::kNone; }
    // A number field's value, ULONG fields counting as unsigned.
    [[nodiscard]] long long value(const OptionTargets &targets) const;
    void set(const OptionTargets &targets, long long value) const;
    [[nodiscard]] char *text(const OptionTargets &targets) const;
};

namespace option_fields {

template <typename Member>
struct MemberOf;
template <typename Record, typename Type>
struct MemberOf<Type Record::*> {
    using RecordType = Record;
    using ValueType = Type;
};

inline ViewerOptions *recordOf(const OptionTargets &targets, const ViewerOptions *) { return targets.viewer; }
inline ProtocolOptions *recordOf(const OptionTargets &targets, const ProtocolOptions *) { return targets.protocol; }

template <auto Member>
void *locateMember(const OptionTargets &targets) {
    using Record = typename MemberOf<decltype(Member)>::RecordType;
    return &(recordOf(targets, static_cast<const Record *>(nullptr))->*Member);
}

template <typename Type>
constexpr FieldType fieldTypeOf() {
    if constexpr (std::is_array_v<Type>) return FieldType::kText;
    else if constexpr (std::is_signed_v<Type>) return FieldType::kSigned;
    else if constexpr (sizeof(Type) == sizeof(UWORD)) return FieldType::kFlag;
    else return FieldType::kUnsigned;
}

}  // namespace option_fields

// The field a member of ViewerOptions or ProtocolOptions is.
template <auto Member>
constexpr OptionField field() {
    using Type = typename option_fields::MemberOf<decltype(Member)>::ValueType;
    return OptionField{option_fields::fieldTypeOf<Type>(), sizeof(Type), &option_fields::locateMember<Member>};
}
