// POSIX access control lists as the Linux kernel keeps them in the extended
// attributes system.posix_acl_access and system.posix_acl_default, for tests
// that set one and compare what a file holds afterwards.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qvtest {

// The tags of the entries, in the order a list holds them.
const uint16_t AclUserObj = 0x01, AclUser = 0x02, AclGroupObj = 0x04, AclGroup = 0x08, AclMask = 0x10, AclOther = 0x20;
// The id of an entry that names nobody (the owner, the owning group, the
// mask, the others).
const uint32_t AclNoId = 0xFFFFFFFF;

struct TAclEntry {
    uint16_t tag;
    uint16_t permissions;  // rwx as 4 2 1
    uint32_t id;
};

// The attribute's value: a version word, then each entry's tag, permissions
// and id (the entries given in the kernel's order).
inline std::string PosixAclValue(const std::vector<TAclEntry>& entries) {
    std::string value(4, '\0');
    const uint32_t version = 2;
    std::memcpy(&value[0], &version, 4);
    for (const TAclEntry& e : entries) {
        char raw[8];
        std::memcpy(raw, &e.tag, 2);
        std::memcpy(raw + 2, &e.permissions, 2);
        std::memcpy(raw + 4, &e.id, 4);
        value.append(raw, 8);
    }
    return value;
}

}  // namespace qvtest
