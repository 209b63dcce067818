/*
 * Loads the module found in Folder with dlopen, resolves its Check, Login and Logout entries by
 * name and calls Check with three empty strings. UnInitialize, which the destructor also runs,
 * calls Logout when it was resolved, clears the entry pointers and closes the handle.
 */
#include "UHUPLMgr.h"

#include <dlfcn.h>

#include <filesystem>

#include <platform/fs.h>

TKivHUPLMgr::TKivHUPLMgr(QObject* AOwner) : QObject(AOwner), Folder(platform::fs::exeDir().string()) {}

TKivHUPLMgr::~TKivHUPLMgr() { UnInitialize(); }

bool TKivHUPLMgr::Initialize()
{
    // The platform turns the base name into its own library file name; a missing or non-regular
    // file returns before any handle is opened.
    const std::filesystem::path module = std::filesystem::path(Folder) / *platform::fs::libraryFileName("KivTarvok.dll");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(module, ec))
        return false;
    // A second test loads the module again; the earlier handle stays loaded.
    FHandle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        return false;
    FCheck = reinterpret_cast<TCheck*>(dlsym(FHandle, "Check"));
    FLogin = reinterpret_cast<TLogin*>(dlsym(FHandle, "Login"));
    FLogout = reinterpret_cast<TLogout*>(dlsym(FHandle, "Logout"));
    if (FCheck && FLogout)
        FCheck("", "", "");
    return false;
}

void TKivHUPLMgr::UnInitialize()
{
    if (FLogout)
        FLogout();
    FCheck = nullptr;
    FLogin = nullptr;
    FLogout = nullptr;
    // Clearing the handle and the pointers makes a second call, such as the destructor's after an
    // explicit one, do nothing.
    if (FHandle) {
        dlclose(FHandle);
        FHandle = nullptr;
    }
}
