// The Windows autostart backend against a real registry (Wine in CI): every
// check reads the value back as a program or the shell would.
#include "settings/modRegistry.h"
#include "settings/modRegistry_win.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Path of the Run key relative to a machine root; the tests open it under the real
// HKEY_LOCAL_MACHINE and, in RedirectedMachine, under the fake machine key.
const char *const RunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Per-user parent of the scratch keys: each test gets TestRoot plus its own test name, so tests
// never share a key.
const char *const TestRoot = "Software\\NotavoTests";

// Result of reading one value: exists is false when the key cannot be opened or either query
// fails, and bytes holds the raw data exactly as stored, terminating zero included.
struct StoredValue
{
    bool exists = false;
    DWORD type = REG_NONE;
    std::string bytes;
};

// Reads a value in two calls, first for its size and then for its data; an empty subkey opens the
// root key itself, which is how the tests read straight from key_ or fake_.
StoredValue readValue(HKEY root, const std::string &subkey, const char *name)
{
    StoredValue stored;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return stored;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS) {
        // Prefilled with 0x7f, so any byte the registry did not write stands out instead of
        // passing for a terminating zero.
        stored.bytes.assign(size, '\x7f');
        if (RegQueryValueExA(key, name, nullptr, &stored.type, reinterpret_cast<BYTE *>(&stored.bytes[0]), &size) ==
            ERROR_SUCCESS) {
            // The second query may report fewer bytes than the first, so the string is cut to what
            // was actually written.
            stored.bytes.resize(size);
            stored.exists = true;
        }
    }
    RegCloseKey(key);
    return stored;
}

bool keyExists(HKEY root, const std::string &subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Expected REG_SZ data carries its terminating zero, so "abc" compares against four bytes.
std::string withZero(const std::string &text)
{
    return text + std::string(1, '\0');
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return a value; callers check the
// handle against nullptr themselves.
HKEY createKey(HKEY root, const std::string &subkey)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << subkey;
    return key;
}

void setText(HKEY key, const char *name, const std::string &text)
{
    // The length is text.size() + 1 so that the terminating zero is stored, matching what withZero
    // expects on read-back.
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
}

// Replaces the key's access list with one written in SDDL; the descriptor is freed before the
// status is asserted, so a failed assertion does not leak it.
void applyAccessList(HKEY key, const char *sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    const LONG status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    ASSERT_EQ(status, ERROR_SUCCESS);
}

// Turns the running test into a key name. Parameterized names contain '/', which the registry
// would read as nested subkeys, so each '/' becomes '_'; for example "Paths/RunKeyPaths" with
// "registerWritesTheCommandWithItsZeroByte/spaces" gives
// "Paths_RunKeyPaths.registerWritesTheCommandWithItsZeroByte_spaces".
std::string testName()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
        if (c == '/')
            c = '_';
    return name;
}

// The real machine-wide Run key, with no "Notavo" value before each test.
class RunKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes to the real machine key, so this fixture needs write access to
        // HKEY_LOCAL_MACHINE.
        HKEY run = createKey(HKEY_LOCAL_MACHINE, RunPath);
        ASSERT_NE(run, nullptr);
        // A stale value of another type: every start must replace it whole.
        const DWORD stale = 7;
        RegSetValueExA(run, "Notavo", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&stale), sizeof stale);
        RegCloseKey(run);
    }
    // Removes the value so no test leaves an autostart entry behind on the machine.
    void TearDown() override
    {
        HKEY run = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RunPath, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueA(run, "Notavo");
            RegCloseKey(run);
        }
    }
    static StoredValue autostart() { return readValue(HKEY_LOCAL_MACHINE, RunPath, "Notavo"); }
};

// label names the test instance, path is what the backend is given, and stored is the expected
// command without its zero byte.
struct PathCase
{
    const char *label;
    const char *path;
    const char *stored;
};
// gtest prints the parameter with this in failure messages.
void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << c.path;
}

class RunKeyPaths : public RunKey, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(RunKeyPaths, registerWritesTheCommandWithItsZeroByte)
{
    modRegistry::RegisterAutostart(GetParam().path);
    const StoredValue value = autostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.bytes, withZero(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(Paths, RunKeyPaths,
                         ::testing::Values(PathCase{"plain", "C:\\Notavo\\notavo.exe", "C:\\Notavo\\notavo.exe"},
                                           PathCase{"qtSeparators", "C:/Tools/Notavo/notavo.exe",
                                                    "C:\\Tools\\Notavo\\notavo.exe"},
                                           // Unquoted, the shell would try C:\Program.exe first.
                                           PathCase{"spaces", "C:\\Program Files\\Notavo\\notavo.exe",
                                                    "\"C:\\Program Files\\Notavo\\notavo.exe\""},
                                           PathCase{"spacesQtSeparators", "C:/Program Files/My Notes/notavo.exe",
                                                    "\"C:\\Program Files\\My Notes\\notavo.exe\""},
                                           PathCase{"tenCharacters", "C:\\a\\n.exe", "C:\\a\\n.exe"}),
                         [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.label); });

TEST_F(RunKey, pathIsStoredInTheAnsiCodePage)
{
    // The expected single byte for ë only holds in Windows-1252, so other code pages skip the
    // test.
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs Windows-1252, the code page is " << GetACP();
    // "Zoë" in UTF-8; in Windows-1252 the ë is the single byte 0xEB.
    modRegistry::RegisterAutostart("C:\\Users\\Zo\xc3\xab\\notavo.exe");
    const StoredValue value = autostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.bytes, withZero("C:\\Users\\Zo\xeb\\notavo.exe"));
    // 11 bytes for "C:\Users\Zo", one for ë, 11 for "\notavo.exe" and the terminating zero make
    // 24; a UTF-8 ë would make it 25.
    EXPECT_EQ(value.bytes.size(), 24u);

    // The shell reads it back as the same path.
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                            KEY_QUERY_VALUE, &run),
              ERROR_SUCCESS);
    // Zero-initialised, so the buffer stays terminated for the wstring built from it below.
    wchar_t wide[64] = {};
    DWORD size = sizeof wide;
    // The wide query converts the stored ANSI text through the code page, as a Unicode reader of
    // the Run key would.
    EXPECT_EQ(RegQueryValueExW(run, L"Notavo", nullptr, nullptr, reinterpret_cast<BYTE *>(wide), &size), ERROR_SUCCESS);
    RegCloseKey(run);
    EXPECT_EQ(std::wstring(wide), L"C:\\Users\\Zo\u00eb\\notavo.exe");
}

TEST_F(RunKey, clearLeavesTheValueAsOneZeroByteAndTheNextStartRegistersAgain)
{
    modRegistry::RegisterAutostart("C:\\Program Files\\Notavo\\notavo.exe");
    modRegistry::ClearAutostart();
    StoredValue value = autostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    // After a clear the value is expected to remain as an empty REG_SZ, a single zero byte, and
    // not to be deleted.
    EXPECT_EQ(value.bytes, std::string(1, '\0'));

    modRegistry::RegisterAutostart("C:\\Notavo\\notavo.exe");
    value = autostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.bytes, withZero("C:\\Notavo\\notavo.exe"));
}

// HKEY_LOCAL_MACHINE redirected to a key of the test's own, shaped as a machine
// where the Run key is missing or closed to this user.
class RedirectedMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakePath_ = std::string(TestRoot) + "\\" + testName();
        // Deletes anything left over from an aborted run before creating the key fresh.
        RegDeleteTreeA(HKEY_CURRENT_USER, fakePath_.c_str());
        fake_ = createKey(HKEY_CURRENT_USER, fakePath_);
        ASSERT_NE(fake_, nullptr);
        // From here on, HKEY_LOCAL_MACHINE in this process resolves to fake_, so the backend's
        // machine writes land in the test's own key.
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, fake_), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The override is lifted first, so the cleanup below runs against the real roots.
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (run_) {
            // Gives everyone full access again, so that RegDeleteTreeA can remove a Run key that a
            // test made read-only.
            applyAccessList(run_, "D:P(A;;KA;;;WD)");
            RegCloseKey(run_);
        }
        RegCloseKey(fake_);
        RegDeleteTreeA(HKEY_CURRENT_USER, fakePath_.c_str());
    }
    // Creates the fake machine's Run key with an earlier registration in it.
    void createRunKey(const std::string &earlier)
    {
        // Creating RunPath under fake_ also creates every intermediate key.
        run_ = createKey(fake_, RunPath);
        ASSERT_NE(run_, nullptr);
        setText(run_, "Notavo", earlier);
    }
    StoredValue fakeAutostart() const { return readValue(fake_, RunPath, "Notavo"); }

    std::string fakePath_;
    HKEY fake_ = nullptr;
    HKEY run_ = nullptr;
};

// Without this the failure tests below could pass by writing to the real key.
TEST_F(RedirectedMachine, redirectionReachesTheBackend)
{
    createRunKey("C:\\old\\notavo.exe");
    modRegistry::RegisterAutostart("C:\\Notavo\\notavo.exe");
    const StoredValue value = fakeAutostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.bytes, withZero("C:\\Notavo\\notavo.exe"));
}

TEST_F(RedirectedMachine, missingRunKeyIsNeitherCreatedNorReported)
{
    // Only the parent is created, so the fake machine has no Run key at all.
    HKEY parent = createKey(fake_, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    ASSERT_NE(parent, nullptr);
    RegCloseKey(parent);

    modRegistry::RegisterAutostart("C:\\Notavo\\notavo.exe");
    modRegistry::ClearAutostart();

    EXPECT_FALSE(keyExists(fake_, RunPath));
    EXPECT_FALSE(readValue(fake_, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "Notavo").exists);
    // Also checks the fake root, so a value written one level too high would be caught.
    EXPECT_FALSE(readValue(fake_, "", "Notavo").exists);
}

TEST_F(RedirectedMachine, readOnlyRunKeyIsLeftUnchanged)
{
    createRunKey("C:\\old\\notavo.exe");
    // Everyone may read, nobody may write: a user without administrator rights.
    applyAccessList(run_, "D:P(A;;KR;;;WD)");
    HKEY probe = nullptr;
    // Confirms that the access list really denies writing; if this process could still write, the
    // checks below would prove nothing.
    ASSERT_EQ(RegOpenKeyExA(fake_, RunPath, 0, KEY_SET_VALUE, &probe), ERROR_ACCESS_DENIED)
        << "the access list does not keep this process out";

    modRegistry::RegisterAutostart("C:\\Program Files\\Notavo\\notavo.exe");
    StoredValue value = fakeAutostart();
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    // The earlier registration must survive the denied write byte for byte.
    EXPECT_EQ(value.bytes, withZero("C:\\old\\notavo.exe"));

    modRegistry::ClearAutostart();
    value = fakeAutostart();
    EXPECT_EQ(value.bytes, withZero("C:\\old\\notavo.exe"));
}

// SetRegistryValue and WriteMachineValue on a key of the test's own.
class ScratchKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = std::string(TestRoot) + "\\" + testName();
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
        key_ = createKey(HKEY_CURRENT_USER, path_);
        ASSERT_NE(key_, nullptr);
    }
    void TearDown() override
    {
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    }
    std::string path_;
    HKEY key_ = nullptr;
};

// A DWORD case: value is built from either an int32 or a decimal string, and bytes is the expected
// stored data.
struct NumberCase
{
    const char *label;
    modRegistry::RegistryValue value;
    std::vector<unsigned char> bytes;
};
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.label;
}

class DwordValues : public ScratchKey, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(DwordValues, storedAsFourBytesLeastSignificantFirst)
{
    // The root passed is HKEY_CURRENT_USER, so the write goes to path_ and can be read back
    // through key_.
    modRegistry::WriteMachineValue(path_, "Number", GetParam().value, REG_DWORD, HKEY_CURRENT_USER);
    const StoredValue value = readValue(key_, "", "Number");
    ASSERT_TRUE(value.exists);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(std::vector<unsigned char>(value.bytes.begin(), value.bytes.end()), GetParam().bytes);
}

// 305419896 is 0x12345678 in decimal, so the text case must give the same bytes as "pattern"; -1
// and -2 are stored in two's complement, and INT32_MIN sets only the top bit, which lands in the
// last byte.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DwordValues,
    ::testing::Values(NumberCase{"pattern", std::int32_t(0x12345678), {0x78, 0x56, 0x34, 0x12}},
                      NumberCase{"minusTwo", std::int32_t(-2), {0xfe, 0xff, 0xff, 0xff}},
                      NumberCase{"lowest", std::int32_t(INT32_MIN), {0x00, 0x00, 0x00, 0x80}},
                      NumberCase{"decimalText", std::string("305419896"), {0x78, 0x56, 0x34, 0x12}},
                      NumberCase{"negativeText", std::string("-1"), {0xff, 0xff, 0xff, 0xff}}),
    [](const ::testing::TestParamInfo<NumberCase> &info) { return std::string(info.param.label); });

TEST_F(ScratchKey, otherTypesWriteNothingAndReportSuccess)
{
    // None of these is REG_SZ (1) or REG_DWORD (4); the list covers REG_NONE, REG_EXPAND_SZ,
    // REG_BINARY, REG_MULTI_SZ and REG_QWORD, plus -1, which is no type at all.
    for (const std::int32_t type : {0, 2, 3, 7, 11, -1}) {
        EXPECT_EQ(modRegistry::SetRegistryValue(key_, "Other", type, std::string("text")), ERROR_SUCCESS) << type;
        EXPECT_FALSE(readValue(key_, "", "Other").exists) << type;
    }
}

TEST_F(ScratchKey, textValueCountsItsZeroByte)
{
    EXPECT_EQ(modRegistry::SetRegistryValue(key_, "Text", REG_SZ, std::string("abc")), ERROR_SUCCESS);
    StoredValue value = readValue(key_, "", "Text");
    EXPECT_EQ(value.bytes, withZero("abc"));

    // Writing an integer as REG_SZ is expected to store its decimal text, so -42 becomes the four
    // bytes "-42" plus the terminating zero.
    EXPECT_EQ(modRegistry::SetRegistryValue(key_, "Text", REG_SZ, std::int32_t(-42)), ERROR_SUCCESS);
    value = readValue(key_, "", "Text");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.bytes, withZero("-42"));
}

TEST_F(ScratchKey, failuresReportAStatusAndWriteNothing)
{
    // A null key must give a non-success status rather than a write.
    EXPECT_NE(modRegistry::SetRegistryValue(nullptr, "Text", REG_SZ, std::string("abc")), ERROR_SUCCESS);
    // Each text is expected to be rejected as a DWORD: empty, trailing letters, 4294967296 (2^32,
    // one past the largest DWORD) and a leading space.
    for (const char *junk : {"", "12x", "4294967296", " 5"}) {
        EXPECT_NE(modRegistry::SetRegistryValue(key_, "Number", REG_DWORD, std::string(junk)), ERROR_SUCCESS) << junk;
        // A rejected value must leave no "Number" value behind.
        EXPECT_FALSE(readValue(key_, "", "Number").exists) << junk;
    }
}

} // namespace
