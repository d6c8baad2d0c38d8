// The setup program's version resource, kept as data in a section of its own so that it can
// be read from the file without running the program (zendrik-version reads it).
#include "classlib/version_info.h"

namespace {

using namespace zendrik::classlib;

constexpr std::uint32_t kFileTypeApplication = 0x00000001;

[[gnu::used, gnu::section(".zendrik_version")]] constexpr VersionResource kVersionResource = {
    kVersionMagic,
    sizeof(VersionResource),
    {kFixedInfoSignature, 0x00010000, 0x00000000, 0x00000002, 0x00000000, 0x00000002, 0x0000003F, 0,
     kFileOsWindows32, kFileTypeApplication, 0, 0, 0},
    0x0409,
    1200,
    10,
    {
        {u"CompanyName", u"Orvella Software GmbH"},
        {u"FileDescription", u"Orvella CD Setup"},
        {u"FileVersion", u"0, 0, 0, 2"},
        {u"InternalName", u"Setup"},
        {u"LegalCopyright", u"Copyright (C) Orvella Software GmbH"},
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"Setup.EXE"},
        {u"ProductName", u"Orvella CD Setup"},
        {u"ProductVersion", u"0, 0, 0, 2"},
        {u"Comments", u""},
    },
};

}  // namespace
