#include "launcher/product_resolver.h"

#include "classlib/file.h"
#include "launcher/ini_file.h"

namespace zendrik::launcher {

namespace {

bool exists(const CString& path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status) != FALSE;
}

CString loadString(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CString GetSetupCommand(CString folder)
{
    CString command;
    {
        CIniFile ini;
        if (ini.Open(folder + "\\" + "install.ini"))
            command = folder + "\\" + ini.GetString("Setup", "Program", "");
    }
    // The "Program" entry replaces Setup.exe as first candidate even when it names nothing.
    if (command.IsEmpty())
        command = folder + "\\Setup.exe";
    if (exists(command))
        return command;
    command = folder + "\\Disk1\\Setup.exe";
    if (exists(command))
        return command;
    command = folder + "\\install.exe";
    if (exists(command))
        return command;
    return CString();
}

CString GetProductName(CString folder)
{
    CString name;
    {
        CIniFile ini;
        if (ini.Open(folder + "\\" + "install.ini")) {
            name = ini.GetString("Setup", "ProgramName", "");
            // The blank comes even without a version, so such a name ends with a blank.
            if (!name.IsEmpty())
                name += " " + ini.GetString("Setup", "ProgramVersion", "");
        }
    }
    if (name.IsEmpty()) {
        CIniFile ini;
        if (ini.Open(folder + "\\Disk1\\" + "setup.ini"))
            name = ini.GetString("Startup", "AppName", "");
    }
    if (name.IsEmpty()) {
        CIniFile ini;
        if (ini.Open(folder + "\\" + "setup.ini"))
            name = ini.GetString("Startup", "AppName", "");
    }
    return name;
}

CString GetButtonText(CString folder, CString defaultCaption)
{
    CString text;
    {
        CIniFile ini;
        if (ini.Open(folder + "\\" + "install.ini"))
            text = ini.GetString("Setup", "Button", "");
    }
    if (text.IsEmpty())
        text = defaultCaption;
    return text;
}

CString GetButtonText(CString folder)
{
    return GetButtonText(folder, loadString(kSetupCaptionStringId));
}

CString GetInfoText(CString defaultText)
{
    CString text = defaultText;
    CStdioFile file;
    if (file.Open("info.txt", 0)) {
        text.Empty();
        CString line;
        while (file.ReadString(line)) {
            text += line;
            text += "\r\n";
        }
    }
    return text;
}

CString GetInfoText()
{
    return GetInfoText(loadString(kInfoTextStringId));
}

void ForEachProduct(const std::function<void(const Product&)>& add)
{
    CFileFind finder;
    BOOL working = finder.FindFile("*.*");
    while (working) {
        working = finder.FindNextFile();
        // Only attributes that make a folder matter: a hidden folder is listed like any other.
        if (!finder.IsDirectory() || finder.IsDots())
            continue;
        CString folder = finder.GetFilePath();
        if (GetSetupCommand(folder).IsEmpty())
            continue;
        CString name = GetProductName(folder);
        if (name.IsEmpty())
            name = finder.GetFileName();
        add(Product {name, folder});
    }
}

std::vector<Product> FindProducts()
{
    std::vector<Product> products;
    ForEachProduct([&](const Product& product) { products.push_back(product); });
    return products;
}

}  // namespace zendrik::launcher
