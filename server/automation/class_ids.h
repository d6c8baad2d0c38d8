// The fixed identifiers of the library's three automation classes. Clients and the registry
// hold them: they never change between builds.
#pragma once

#include "platform/automation.h"

namespace zendrik::server {

// "V24Auto.Auto": its dispatch interface has the same identifier as the class.
inline constexpr CLSID CLSID_V24Auto = {0x32390550, 0xB2AB, 0x4517, {0x88, 0x4A, 0x6B, 0x46, 0x6C, 0x9D, 0x2B, 0x38}};
inline constexpr IID DIID_IV24Auto = CLSID_V24Auto;

// "Zendrik.V24Auto2"
inline constexpr CLSID CLSID_V24Auto2 = {0x72B3A8E1, 0x0D8A, 0x4B16, {0xAF, 0x15, 0x24, 0x0A, 0xB3, 0x97, 0x75, 0x43}};
inline constexpr IID DIID_IV24Auto2 = {0x5A4564AA, 0xEA0E, 0x4C2E, {0x8C, 0xB9, 0xFB, 0x76, 0x92, 0x51, 0x52, 0x89}};

// "Zendrik.V24Auto3"
inline constexpr CLSID CLSID_V24Auto3 = {0xD0B9FB4F, 0x9749, 0x4F59, {0x8B, 0xF3, 0x5D, 0xDE, 0x59, 0x86, 0xA7, 0x4E}};
inline constexpr IID DIID_IV24Auto3 = {0xCDE48B96, 0x3F0C, 0x484A, {0x94, 0xC4, 0xA4, 0x21, 0x37, 0xCB, 0xFA, 0x6D}};

inline constexpr const char* PROGID_V24Auto = "V24Auto.Auto";
inline constexpr const char* PROGID_V24Auto2 = "Zendrik.V24Auto2";
inline constexpr const char* PROGID_V24Auto3 = "Zendrik.V24Auto3";

}  // namespace zendrik::server
