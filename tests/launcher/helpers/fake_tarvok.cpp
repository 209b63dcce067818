// A stand-in for the securities firm's module: each call is noted as one
// line in the file KIV_TARVOK_LOG names. Built once with and once without
// Logout.
#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* what, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr)
{
    const char* file = std::getenv("KIV_TARVOK_LOG");
    if (!file)
        return;
    if (FILE* f = std::fopen(file, "a")) {
        std::fprintf(f, "%s [%s] [%s] [%s]\n", what, a ? a : "-", b ? b : "-", c ? c : "-");
        std::fclose(f);
    }
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) int Check(const char* id, const char* pw, const char* priv)
{
    note("CHECK", id, pw, priv);
    return 1;
}
__attribute__((visibility("default"))) int Login(const char* id, const char* pw, const char* priv)
{
    note("LOGIN", id, pw, priv);
    return 1;
}
#ifndef NO_LOGOUT
__attribute__((visibility("default"))) int Logout()
{
    note("LOGOUT");
    return 1;
}
#endif
}
