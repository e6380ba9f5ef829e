// Arbitrary bytes read as an ini file, a line at a time as the file reader
// hands them over (up to LF or NUL, of any length): sections, assignments of
// every kind, stored paths, environment variables and associations with bad
// masks. What was read is dropped after each input.
#include "app/settings/Association.h"
#include "app/settings/IniFile.h"
#include "base/os/Environment.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class CQuietMessages : public IIniMessages {
public:
    unsigned Show(const Westring&, const Westring&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CQuietMessages messages;
    CIniReader reader(Westring("fuzz.ini"), false, messages);
    std::string line;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == '\n' || data[i] == 0) {
            if (i < size || !line.empty()) {
                reader.ReadIniFile(line.data());
            }
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    for (AssociationSet* set :
         {&FileAssociations, &ViewerAssociations, &EditorAssociations, &FileColourRules, &DirectoryColourRules}) {
        set->FreeAll();
    }
    IniEnvironment().Clear();
    return 0;
}
