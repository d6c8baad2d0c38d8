// The class registry: one INI file, "registry" in the configuration directory, written through
// the base layer's atomic store.
//
//   [ProgID]
//   V24Auto.Auto={...}
//
//   [CLSID\{...}]
//   ProgID=V24Auto.Auto
//   Name=V24Auto.Auto
//   InprocServer=/usr/lib/zendrik/zendrik.so
//
// Names match without regard to case, so ProgIDs and CLSID spellings do too.
#include "platform/automation.h"
#include "platform/base.h"

namespace zendrik::automation {

namespace {

constexpr std::string_view kProgIdSection = "ProgID";
constexpr std::string_view kProgIdKey = "ProgID";
constexpr std::string_view kNameKey = "Name";
constexpr std::string_view kServerKey = "InprocServer";

std::string classSection(REFCLSID clsid)
{
    return "CLSID\\" + guidToString(clsid);
}

base::IniStore store()
{
    return base::IniStore(registryPath());
}

}  // namespace

std::string registryPath()
{
    return base::configDirectory() + "/registry";
}

HRESULT registerClass(const ClassRegistration& registration)
{
    const std::string section = classSection(registration.clsid);
    const std::string clsidText = guidToString(registration.clsid);
    bool storable = true;
    const bool written = store().update([&](base::IniDocument& document) {
        // A class that changes its ProgID leaves no stale name pointing at it.
        const auto oldProgId = document.value(section, kProgIdKey);
        if (oldProgId && !base::equalsIgnoringAsciiCase(*oldProgId, registration.progId)) {
            const auto target = document.value(kProgIdSection, *oldProgId);
            if (target && base::equalsIgnoringAsciiCase(*target, clsidText))
                document.removeKey(kProgIdSection, *oldProgId);
        }
        storable = (registration.progId.empty() ||
                    document.setValue(kProgIdSection, registration.progId, clsidText)) &&
                   document.setValue(section, kProgIdKey, registration.progId) &&
                   document.setValue(section, kNameKey, registration.name) &&
                   document.setValue(section, kServerKey, registration.serverPath);
        return storable;
    });
    if (!storable)
        return E_INVALIDARG;
    return written ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT unregisterClass(REFCLSID clsid)
{
    const std::string section = classSection(clsid);
    const std::string clsidText = guidToString(clsid);
    bool found = false;
    const bool written = store().update([&](base::IniDocument& document) {
        found = document.hasSection(section);
        for (const std::string& progId : document.keyNames(kProgIdSection)) {
            const auto target = document.value(kProgIdSection, progId);
            if (target && base::equalsIgnoringAsciiCase(*target, clsidText)) {
                document.removeKey(kProgIdSection, progId);
                found = true;
            }
        }
        document.removeSection(section);
        return found;
    });
    if (!found)
        return S_FALSE;
    return written ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT lookupProgId(std::string_view progId, CLSID& clsid)
{
    return lookupProgIdIn(registryPath(), progId, clsid);
}

HRESULT lookupProgIdIn(const std::string& file, std::string_view progId, CLSID& clsid)
{
    clsid = CLSID_NULL;
    const std::optional<base::IniDocument> document = base::IniStore(file).load();
    if (!document)
        return REGDB_E_READREGDB;
    const auto text = document->value(kProgIdSection, progId);
    const auto parsed = text ? parseGuid(*text) : std::nullopt;
    if (!parsed)
        return CO_E_CLASSSTRING;
    clsid = *parsed;
    return S_OK;
}

HRESULT lookupClass(REFCLSID clsid, ClassRegistration& registration)
{
    registration = ClassRegistration{clsid, {}, {}, {}};
    const std::optional<base::IniDocument> document = store().load();
    if (!document)
        return REGDB_E_READREGDB;
    const std::string section = classSection(clsid);
    const auto server = document->value(section, kServerKey);
    if (!server || server->empty())
        return REGDB_E_CLASSNOTREG;
    registration.serverPath = *server;
    registration.progId = document->value(section, kProgIdKey).value_or("");
    registration.name = document->value(section, kNameKey).value_or("");
    return S_OK;
}

HRESULT classesServedBy(std::string_view serverPath, std::vector<ClassRegistration>& classes)
{
    classes.clear();
    const std::optional<base::IniDocument> document = store().load();
    if (!document)
        return REGDB_E_READREGDB;
    constexpr std::string_view kClassPrefix = "CLSID\\";
    for (const std::string& section : document->sectionNames()) {
        if (section.size() <= kClassPrefix.size()
            || !base::equalsIgnoringAsciiCase(std::string_view(section).substr(0, kClassPrefix.size()), kClassPrefix))
            continue;
        const auto clsid = parseGuid(std::string_view(section).substr(kClassPrefix.size()));
        if (!clsid || document->value(section, kServerKey) != serverPath)
            continue;
        ClassRegistration registration{*clsid, document->value(section, kProgIdKey).value_or(""),
                                       document->value(section, kNameKey).value_or(""), std::string(serverPath)};
        if (!registration.progId.empty()) {
            const auto target = document->value(kProgIdSection, registration.progId);
            const auto back = target ? parseGuid(*target) : std::nullopt;
            if (!back || *back != *clsid)
                continue;
        }
        classes.push_back(std::move(registration));
    }
    return S_OK;
}

}  // namespace zendrik::automation
