/*
 * Turns section [MAIN] of an INI file into a T9140Config: each text key goes through Fill into its
 * fixed-width field, SYSTEM_TYPE is read as an integer, and the event and mutex names both come
 * from the one SHARE_NAME value. Config hands out a single function-local record that the program
 * fills from ReadConfig and reads afterwards.
 */
#include "U9140Config.h"

#include "UKivTRDef.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

template <std::size_t N>
void Fill(std::array<char, N>& field, const std::filesystem::path& file, const char* key, const char* def)
{
    // The key's text, or `def` when the key is absent, goes through fillFixed sized by the array's
    // N, so one helper serves both the 30- and the 4-character fields.
    platform::text::fillFixed(field, platform::ini::getText(file, "MAIN", key, def));
}

} // namespace

std::string T9140Config::SystemNameText() const
{
    return platform::text::cp949ToUtf8(platform::text::trimField(std::string_view(SystemName.data(), SystemName.size())));
}

std::string ReadShareName(const std::filesystem::path& file)
{
    return std::string(TrimText(platform::ini::getText(file, "MAIN", "SHARE_NAME", "KIVTS")));
}

T9140Config ReadConfig(const std::filesystem::path& file)
{
    T9140Config c;
    Fill(c.SystemName, file, "SYSTEM_NAME", "QZTS");
    Fill(c.ResourceFile, file, "RESOURCE_FILE", "QZRES.dll");
    Fill(c.MainProgram, file, "MAIN_PROGRAM", "QZTS.exe");
    Fill(c.LoginProgram, file, "LOGIN_PROGRAM", "QZLogin.exe");
    Fill(c.UpdateProgram, file, "UPDATE_PROGRAM", "QZUpdate.exe");
    Fill(c.ComProgram, file, "COM_PROGRAM", "QZCOM.exe");
    Fill(c.SetupFile, file, "SETUP_FILE", "QZTS.INF");
    Fill(c.Reserve, file, "RESERV1", "");
    Fill(c.GroupId, file, "GROUP_ID", "21");
    c.SystemType = platform::ini::getInteger(file, "MAIN", "SYSTEM_TYPE", 0);
    // Read once so both names share one suffix: with SHARE_NAME absent they become EVENT_KIVTS and
    // MUTEX_KIVTS.
    const std::string share = ReadShareName(file);
    platform::text::fillFixed(c.EventName, "EVENT_" + share);
    platform::text::fillFixed(c.MutexName, "MUTEX_" + share);
    return c;
}

T9140Config& Config()
{
    static T9140Config config;
    return config;
}
