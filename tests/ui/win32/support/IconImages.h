#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The program's icon as the system loads it from a program's file (trelvy.exe, the installer,
// the uninstaller): the first icon of the file, at each size that Windows asks for.

// 16, 24, 32 and 48 for the windows, the task bar and Explorer's views; 256 for large views.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 256};

struct IconImages {
    // What did not load as asked, one line each; empty when every size loaded.
    std::vector<std::string> problems;
    // The image that the system picks for each size, as the file holds it.
    std::vector<std::string> images;
};

namespace iconimages {

inline BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto& first = *reinterpret_cast<std::wstring*>(found);
    first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                 : std::wstring(name);
    return FALSE;
}

inline std::string resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found))
                 : std::string();
}

} // namespace iconimages

// Loads the file's first icon at every size with LoadImageW, as the shell and the windows do,
// and checks that each comes at the size asked.
inline IconImages iconImages(const std::wstring& file) {
    IconImages result;
    const HMODULE module = LoadLibraryExW(
        file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        result.problems.push_back("cannot be opened");
        return result;
    }
    std::wstring first;
    EnumResourceNamesW(module, RT_GROUP_ICON, iconimages::firstName,
                       reinterpret_cast<LONG_PTR>(&first));
    if (first.empty()) {
        result.problems.push_back("holds no icon");
        FreeLibrary(module);
        return result;
    }
    const LPCWSTR name =
        first[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(first.substr(1))) : first.c_str();
    std::string group = iconimages::resourceBytes(module, name, RT_GROUP_ICON);
    for (const int size : kIconSizes) {
        const std::string at = std::to_string(size) + " px: ";
        const HICON icon =
            static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!icon) {
            result.problems.push_back(at + "no icon");
            continue;
        }
        ICONINFO info{};
        BITMAP colour{};
        if (!GetIconInfo(icon, &info) || !info.hbmColor ||
            !GetObjectW(info.hbmColor, sizeof colour, &colour))
            result.problems.push_back(at + "no colour image");
        else if (colour.bmWidth != size || colour.bmHeight != size)
            result.problems.push_back(at + "came as " + std::to_string(colour.bmWidth) + "x" +
                                      std::to_string(colour.bmHeight));
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        const int id = group.empty()
                           ? 0
                           : LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(group.data()),
                                                         TRUE, size, size, LR_DEFAULTCOLOR);
        result.images.push_back(
            id ? iconimages::resourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON) : "");
    }
    FreeLibrary(module);
    return result;
}
