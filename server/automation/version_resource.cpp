// The version resource of the library, kept as data in a section of its own.
#include "classlib/version_info.h"

namespace zendrik::server {
using namespace zendrik::classlib;
namespace {

[[gnu::used, gnu::section(".zendrik_version")]] constexpr VersionResource kVersionResource = {
    kVersionMagic,
    sizeof(VersionResource),
    {kFixedInfoSignature, 0x00010000, 0x00010003, 0x00000001, 0x00010003, 0x00000001, 0x0000003F, 0,
     kFileOsWindows32, kFileTypeSharedLibrary, 0, 0, 0},
    0x0409,
    1200,
    13,
    {
        {u"CompanyName", u""},
        {u"FileDescription", u"ZENDRIK DLL"},
        {u"FileVersion", u"1, 3, 0, 1"},
        {u"InternalName", u"ZENDRIK"},
        {u"LegalCopyright", u"Copyright (C) the Zendrik developers"},
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"ZENDRIK.DLL"},
        {u"ProductName", u"ZENDRIK Dynamic Link Library"},
        {u"ProductVersion", u"1, 3, 0, 1"},
        {u"OLESelfRegister", u""},
        {u"Comments", u""},
        {u"PrivateBuild", u""},
        {u"SpecialBuild", u""},
    },
};

}  // namespace
}  // namespace zendrik::server
