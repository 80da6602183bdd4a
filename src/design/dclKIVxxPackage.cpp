// The package frame of dclKIVxx, the design-time package: its information
// record and its source modules in the package's order, with the start-up and
// shut-down steps they hook in (see the design note of foundation/Kivconst.h).
// Listed last among the package's sources.
#include <iterator>

#include "platform/core/Modules.h"

KIV_RESOURCE_TABLE(kivResources_dclKIVxx);

namespace kiv {
// Start-up and shut-down steps, defined by their modules. A module that
// brings a step declares it here and names it in its row below.
}  // namespace kiv

namespace {

constexpr plat::TUnitEntry kUnits[] = {
    {"Kivdfspl", nullptr, nullptr}, {"Kivfwavl", nullptr, nullptr}, {"Kivfwav", nullptr, nullptr},
    {"Kivdfnav", nullptr, nullptr}, {"Kivdsncn", nullptr, nullptr}, {"Kivdfnpb", nullptr, nullptr},
    {"kivfstr", nullptr, nullptr},  {"Kivfmm", nullptr, nullptr},   {"Kivdflin", nullptr, nullptr},
    {"Kivdfexq", nullptr, nullptr}, {"KivProp", nullptr, nullptr},
};

constexpr const char* kRequires[] = {"KIVDB30", "KIV30"};

constexpr plat::TPackageInfo kPackage = {
    "dclKIVxx", plat::puDesignTimeOnly, kRequires, static_cast<uint32_t>(std::size(kRequires)),
    kUnits,     static_cast<uint32_t>(std::size(kUnits)), &kivResources_dclKIVxx,
};

}  // namespace

KIV_PACKAGE(kPackage)
