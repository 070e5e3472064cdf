// Bad configurations, a missing plug-in, an unopenable port and a refused product: one line on
// standard error and the documented exit code. Lines of readings and register map values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.h"
#include "RegisterMap.h"

#include <nlohmann/json.hpp>

namespace
{
    using TestHost::RunHost;

    // One bad configuration and the way the host must end on it. In mConfig only $MAP is replaced;
    // mMessage may also use $CFG, $DIR and $PLUGINS, which Expand() turns into the paths of the
    // current run.
    struct sBadCase
    {
        // Serves as the suffix of the test's name and as part of its file name, so it must be
        // unique in the table and hold only letters, digits and underscores.
        const char* mName;
        const char* mConfig; // the whole configuration file
        int mExitCode;
        // Compared as a beginning, not as the whole line. A message may therefore stop where the
        // wording of a library begins, as "not valid JSON: " does.
        const char* mMessage; // standard error after "ovel-host: error: "
    };

    // A valid Modbus configuration but for the part each case changes ($MAP: a register map file).
#define OVEL_PRODUCT R"("product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100 } ] })"
// Both macros are string literals that the compiler joins with their neighbours. They hold one
// member of the top object without a comma, so each case writes the commas and the closing brace
// itself.
#define OVEL_LINE R"("line": { "simulator": "$MAP", "response_timeout_ms": 20, "cycle_ms": 10 })"

    // Exit code 2 stands for a bad configuration, 3 for a plug-in, 4 for the port and 5 for a
    // product that refuses its input. The range cases sit close to their limits: a group of 7
    // registers from 65530 would end at 65536, and a U32 at 109 needs 109 and 110 while its group
    // ends at 109. A rank may reach 16 for one register, but 64 rather than 80 for five. A new
    // message must name the full path of the key, with list indexes counted from 0.
    const sBadCase gscCases[] = {
        {"NotJson", R"({ "plugin": )", 2, "bad configuration $CFG: not valid JSON: "},
        {"NoPlugin", "{ " OVEL_PRODUCT ", " OVEL_LINE " }", 2, "bad configuration $CFG: 'plugin': missing"},
        {"UnknownTopKey", R"({ "plugin": "bristow-plugin", "prodcut": {} })", 2,
         "bad configuration $CFG: 'prodcut': unknown key"},
        {"NoAddress", R"({ "plugin": "bristow-plugin", "product": { "communication": {} }, )" OVEL_LINE " }", 2,
         "bad configuration $CFG: 'product.communication.address': missing"},
        {"BadFormat",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": "U17" } ] }, )" OVEL_LINE
         " }",
         2,
         "bad configuration $CFG: 'product.services[0].format': \"U17\" is not a value format (BINARY, DCHAR, FLOAT32, FLOAT64, "
         "S16, S32, S64, S8, "
         "STRING, U16, U32, U64, U8, VERSION)"},
        {"StringWithoutLength",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": "STRING" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].length': missing (a STRING value needs its register count)"},
        {"AddressOutOfRange",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 70000 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].address': 70000 is out of range 0..65535"},
        {"UnknownGroup",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "group": 7 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].group': 7 names no group of 'product.groups'"},
        {"SameServiceTwice",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100 }, { "id": 1, "address": 101 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[1].id': 1 is given twice on channel 0"},
        {"MaskWithCapitalX",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "mask": "0X00FF" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].mask': \"0X00FF\" is not an integer"},
        {"MaskNotHexadecimal",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "mask": "0x00FG" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].mask': \"0x00FG\" is not a hexadecimal number"},
        {"BadBaud", R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT R"(, "line": { "simulator": "$MAP", "baud": "fast" } })", 2,
         "bad configuration $CFG: 'line.baud': \"fast\" is not an integer"},
        {"BadParity",
         R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT R"(, "line": { "device": "/dev/ttyUSB0", "parity": "mark" } })", 2,
         "bad configuration $CFG: 'line.parity': \"mark\" is not a parity (none, even, odd)"},
        {"DeviceAndSimulator",
         R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT R"(, "line": { "simulator": "$MAP", "device": "/dev/ttyUSB0" } })", 2,
         "bad configuration $CFG: 'line': give either 'simulator' (a register map file) or 'device' (a serial device)"},
        {"MissingRegisterMap",
         R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT R"(, "line": { "simulator": "no-such-map.json" } })", 2,
         "bad configuration $CFG: 'line.simulator': register map $DIR/no-such-map.json: cannot be read"},
        {"BadRun", R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT ", " OVEL_LINE R"(, "run": { "cycles": 0 } })", 2,
         "bad configuration $CFG: 'run.cycles': 0 is out of range 1..1000000000"},
        {"LocalIoWithoutReadings",
         R"({ "driver_plugin": "local-io-driver-plugin", "plugin": "pulse-counter-plugin", "product": { "communication": { "address": "1" } } })",
         2, "bad configuration $CFG: 'readings': missing (a list of readings, or \"stdin\")"},
        {"BadInput",
         R"({ "driver_plugin": "local-io-driver-plugin", "plugin": "pulse-counter-plugin", "product": { "communication": { "address": "1" } }, "readings": [ { "input": 9, "value": "1" } ] })",
         2, "bad configuration $CFG: 'readings[0].input': 9 is out of range 1..8"},
        // Configurations that would run and quietly read nothing.
        {"SlaveAddressOutOfRange",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "248" } }, )" OVEL_LINE " }", 2,
         "bad configuration $CFG: 'product.communication.address': \"248\" is not a slave address 1..247"},
        {"SlaveAddressZero", R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": 0 } }, )" OVEL_LINE " }",
         2, "bad configuration $CFG: 'product.communication.address': 0 is not a slave address 1..247"},
        {"SlaveAddressNotANumber",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": " 1" } }, )" OVEL_LINE " }", 2,
         "bad configuration $CFG: 'product.communication.address': \" 1\" is not a slave address 1..247"},
        {"GroupPastLastRegister",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "groups": [ { "id": 1, "address": 65530, "length": 7 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.groups[0].length': 7 registers from address 65530 run past register 65535"},
        {"ValueOutsideItsGroup",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "groups": [ { "id": 1, "address": 100, "length": 10 } ],
              "services": [ { "id": 1, "address": 109, "format": "U32", "group": 1 } ] }, )" OVEL_LINE " }",
         2,
         "bad configuration $CFG: 'product.services[0].address': 109 with length 2 lies outside the registers 100..109 of group "
         "1"},
        {"SettingBelowItsGroup",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "groups": [ { "id": 1, "address": 100, "length": 10 } ],
              "settings": [ { "id": 1, "address": 99, "group": 1 } ] }, )" OVEL_LINE " }",
         2,
         "bad configuration $CFG: 'product.settings[0].address': 99 with length 1 lies outside the registers 100..109 of group "
         "1"},
        {"ValuePastLastRegister",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 65534, "format": "U64" } ] }, )" OVEL_LINE
         " }",
         2,
         "bad configuration $CFG: 'product.services[0].address': 65534 runs past register 65535 (4 registers from address "
         "65534)"},
        {"ValueLengthPastLastRegister",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 65530, "format": "STRING", "length": 8 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].length': 8 runs past register 65535 (8 registers from address 65530)"},
        {"RankBeyondOneRegister",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": "BINARY", "rank": 17 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].rank': 17 is out of range 1..16"},
        {"RankBeyondFourRegisters",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": "BINARY", "length": 5, "rank": 65 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].rank': 65 is out of range 1..64"},
        {"ResolutionOverflowsFloat64",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": "FLOAT32", "resolution": 1e300 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].resolution': 1e+300 makes FLOAT32 values non-finite"},
        {"ResolutionOverflowsU64",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "settings": [ { "id": 1, "address": 100, "format": "U64", "resolution": 1e300 } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.settings[0].resolution': 1e+300 makes U64 values non-finite"},
        {"HexadecimalWithSpace",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": "0x 64" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].address': \"0x 64\" is not a hexadecimal number"},
        {"HexadecimalTwice",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "mask": "0x0x12" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].mask': \"0x0x12\" is not a hexadecimal number"},
        {"HexadecimalWithSign",
         R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "mask": "0x+12" } ] }, )" OVEL_LINE
         " }",
         2, "bad configuration $CFG: 'product.services[0].mask': \"0x+12\" is not a hexadecimal number"},
        // Hostile texts: a key holding a newline cannot start a line of its own.
        {"KeyWithNewline", R"({ "plugin": "bristow-plugin", "a\nvalue cycle=1": 1 })", 2,
         "bad configuration $CFG: 'a\\x0Avalue cycle=1': unknown key"},
        {"MissingPlugin", R"({ "plugin": "no-such-plugin", )" OVEL_PRODUCT ", " OVEL_LINE " }", 3,
         "plug-in $PLUGINS/no-such-plugin.so not found"},
        {"PluginPathIsTakenFromTheConfiguration",
         R"({ "plugin": "no-such-dir/no-such-plugin.so", )" OVEL_PRODUCT ", " OVEL_LINE " }", 3,
         "plug-in $DIR/no-such-dir/no-such-plugin.so not found"},
        {"NotAPlugin", R"({ "plugin": "$MAP", )" OVEL_PRODUCT ", " OVEL_LINE " }", 3, "cannot load plug-in $MAP: "},
        {"ProductPluginRegistersNoProduct", R"({ "plugin": "local-io-driver-plugin", )" OVEL_PRODUCT ", " OVEL_LINE " }", 3,
         "plug-in $PLUGINS/local-io-driver-plugin.so registered no product"},
        {"DriverPluginRegistersNoDriver",
         R"({ "driver_plugin": "bristow-plugin", "plugin": "pulse-counter-plugin", "product": { "communication": { "address": "1" } }, "readings": [] })",
         3, "plug-in $PLUGINS/bristow-plugin.so registered no fieldbus driver"},
        {"UnopenablePort",
         R"({ "plugin": "bristow-plugin", )" OVEL_PRODUCT R"(, "line": { "device": "/dev/ovel-no-such-port" } })", 4,
         "cannot open serial device /dev/ovel-no-such-port: No such file or directory"},
        {"ProductRefusesItsInput",
         R"({ "driver_plugin": "local-io-driver-plugin", "plugin": "pulse-counter-plugin", "product": { "communication": { "address": "5" } }, "readings": [] })",
         5,
         "product PULSECOUNTER refused its driver LOCALIO or its communication settings (address \"5\"): Failed to initialize "
         "communication: Local I/O type setting is "
         "incompatible with pulse counter."},
    };

    // Replaces every occurrence of arFrom. The search goes on behind the inserted text, so an arTo
    // that contains arFrom is not replaced again. arFrom must not be empty: an empty text is found
    // at every position and the loop would not end.
    std::string Replace(std::string aText, const std::string& arFrom, const std::string& arTo)
    {
        for (size_t wAt = aText.find(arFrom); wAt != std::string::npos; wAt = aText.find(arFrom, wAt + arTo.size()))
        {
            aText.replace(wAt, arFrom.size(), arTo);
        }
        return aText;
    }

    // Gives each case its own configuration file, next to a small register map that holds just
    // register 100 of slave 1.
    class HostBadConfigurationTest : public ::testing::TestWithParam<sBadCase>
    {
    protected:
        void SetUp() override
        {
            // GoogleTest's directory may end in a slash. It is cut off so that
            // "$DIR/no-such-map.json" expands with a single slash, as the host prints it. The
            // check for an empty text must come first, since back() needs a character.
            mDirectory = ::testing::TempDir();
            if (!mDirectory.empty() && mDirectory.back() == '/')
            {
                mDirectory.pop_back();
            }
            // The process id keeps test processes that run at the same time from overwriting or
            // removing each other's files. Within one process the cases run one after another and
            // can share the map's name.
            mMap = mDirectory + "/" + std::to_string(::getpid()) + "-host-test-map.json";
            // The unnamed stream is destroyed at the end of the statement, which writes and closes
            // the file before the host opens it. The same holds for the configuration below.
            std::ofstream(mMap) << R"({ "slave": 1, "blocks": [ { "address": 100, "registers": [1] } ] })";
            mConfig = mDirectory + "/" + std::to_string(::getpid()) + "-host-test-" + GetParam().mName + ".json";
            std::ofstream(mConfig) << Replace(GetParam().mConfig, "$MAP", mMap);
        }

        void TearDown() override
        {
            // TearDown() also runs after a failed expectation, so the files do not pile up in the
            // temporary directory.
            std::remove(mConfig.c_str());
            std::remove(mMap.c_str());
        }

        // Turns the placeholders of an expected message into this run's paths. Each replacement
        // searches the result of the one before, so a path put in early must not itself contain a
        // later placeholder such as "$DIR".
        std::string Expand(const std::string& arText) const
        {
            return Replace(Replace(Replace(Replace(arText, "$CFG", mConfig), "$MAP", mMap), "$DIR", mDirectory), "$PLUGINS",
                           OVEL_PLUGIN_DIR);
        }

        // Held without a trailing slash; SetUp() sees to that before the two file paths are built
        // from it.
        std::string mDirectory;
        std::string mMap;
        std::string mConfig;
    };

    TEST_P(HostBadConfigurationTest, OneErrorLineAndItsExitCode)
    {
        const auto wRun = RunHost({mConfig});
        EXPECT_EQ(wRun.mExitCode, GetParam().mExitCode);
        const std::string wExpected = "ovel-host: error: " + Expand(GetParam().mMessage);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. Any other outcome is npos, which differs from 0.
        EXPECT_EQ(wRun.mErr.rfind(wExpected, 0), 0U) << wRun.mErr << "expected to start with:\n" << wExpected;
        // Together with the prefix this pins the output to a single line, also where the bad text
        // itself holds a newline, as in the case KeyWithNewline.
        EXPECT_EQ(std::count(wRun.mErr.begin(), wRun.mErr.end(), '\n'), 1) << wRun.mErr;
        EXPECT_TRUE(wRun.Values().empty());
    }

    // Names each test after its case instead of its index, so a failure reads ".../NoAddress" and
    // stays the same when rows are added above it.
    INSTANTIATE_TEST_SUITE_P(Cases, HostBadConfigurationTest, ::testing::ValuesIn(gscCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });

    // Puts each value into the same one-register map and checks either the register parsed from it
    // or the exact error.
    TEST(HostRegisterMapTest, RegisterValuesAreNumbersOrHexadecimalTextsWithEitherX)
    {
        struct sCase
        {
            // JSON source, so the quotes inside the literal count: 1234 would be a number, while
            // "\"1234\"" is a text without 0x and is refused.
            const char* mValue; // as written in the map
            bool mValid;
            // Compared only for valid cases; the others carry 0 as a filler.
            std::uint16_t mRegister;
        };
        // The limits are those of one register: 4660 is 0x1234, and both 65536 and "0x10000" are
        // one too many. The number of digits is limited as well: 1 is accepted when written with
        // sixteen digits but refused with seventeen, although the value is the same. Spaces, signs
        // and a second 0x make a text invalid wherever they stand.
        const sCase wCases[] = {
            {"4660", true, 0x1234},
            {"\"0x1234\"", true, 0x1234},
            {"\"0XfFfE\"", true, 0xFFFE},
            {"\"0x0000000000000001\"", true, 1},   // sixteen digits
            {"\"0x00000000000000001\"", false, 0}, // seventeen
            {"\"0x10000\"", false, 0},
            {"\"0x12G4\"", false, 0},
            {"\"0x\"", false, 0},
            {"\"1234\"", false, 0},
            {"65536", false, 0},
            {"\"0x 12\"", false, 0},
            {"\"0x0x12\"", false, 0},
            {"\"0x+12\"", false, 0},
            {"\"0x-1\"", false, 0},
            {"\"0x12 \"", false, 0},
        };
        for (const auto& wCase : wCases)
        {
            // A new map for each case, so a register from an earlier row cannot make a later one
            // pass.
            StandIn::sRegisterMap wMap;
            std::string wError;
            // The slave and the block's address are given as hexadecimal texts too, so each valid
            // row also checks these: "0x2" is slave 2 and "0x64" is register 100.
            const std::string wText =
                std::string(R"({ "slave": "0x2", "blocks": [ { "address": "0x64", "registers": [ )") + wCase.mValue + " ] } ] }";
            // A wrong verdict ends the whole test here, because the checks below depend on which
            // of the two outcomes occurred. Rows after it are then not tried.
            ASSERT_EQ(StandIn::ParseRegisterMap(wText, wMap, wError), wCase.mValid) << wCase.mValue << ": " << wError;
            if (wCase.mValid)
            {
                EXPECT_EQ(wMap.mSlave, 2);
                // Comparing the whole map shows that register 100 has the value and that no other
                // register was added.
                EXPECT_EQ(wMap.mRegisters, (std::map<std::uint16_t, std::uint16_t>{{100, wCase.mRegister}})) << wCase.mValue;
            }
            else
            {
                // The error quotes the value as it stands in the JSON, so mValue fits in
                // unchanged, with the quotes of a text and without them for a number.
                EXPECT_EQ(wError, std::string("'blocks[0].registers[0]': ") + wCase.mValue +
                                      " is not a register value 0..65535 or 0x0000..0xFFFF");
            }
        }
    }

    // Blocks may be given in any order and may touch, but not overlap.
    TEST(HostRegisterMapTest, BlocksGivingOneRegisterTwiceAreRefused)
    {
        StandIn::sRegisterMap wMap;
        std::string wError;
        // The second block covers 98, 99 and 100. Its third value, index 2, meets the first
        // register of the earlier block, and that is the entry the error must name.
        EXPECT_FALSE(StandIn::ParseRegisterMap(
            R"({ "blocks": [ { "address": 100, "registers": [1, 2, 3] }, { "address": 98, "registers": [4, 5, 6] } ] })", wMap,
            wError));
        EXPECT_EQ(wError, "'blocks[1].registers[2]': register 100 is already given by an earlier block");
        // Moved down by one, the block covers 97..99 and ends right before 100, so the two blocks
        // give six different registers.
        EXPECT_TRUE(StandIn::ParseRegisterMap(
            R"({ "blocks": [ { "address": 100, "registers": [1, 2, 3] }, { "address": 97, "registers": [4, 5, 6] } ] })", wMap,
            wError))
            << wError;
        EXPECT_EQ(wMap.mRegisters.size(), 6U);
    }

    // Writes aText as a configuration and runs the host on it.
    TestHost::sRun RunOnText(const std::string& arName, const std::string& arText, std::string& arPath)
    {
        // Handed back to the caller, who needs the path to build the expected message. It is still
        // set after the file has been removed.
        arPath = TestHost::TempPath("host-hostile-" + arName + ".json");
        std::ofstream(arPath) << arText;
        auto wRun = RunHost({arPath});
        // The host has finished by now, so the file is no longer needed. Removing it here spares
        // every caller the clean-up, whatever its checks find.
        std::remove(arPath.c_str());
        return wRun;
    }

    // The limit has to be checked before parsing, since a parser or a destructor that calls itself
    // for each level could use up the stack on such a text.
    TEST(HostHostileInputTest, DeepNestingIsRefusedBeforeAnythingRecursesIntoIt)
    {
        // 100000 levels, closed properly, so the depth is the only thing wrong with the value.
        const std::string wDeep = std::string(100000, '[') + std::string(100000, ']');
        std::string wPath;
        const auto wRun = RunOnText("deep", R"({ "plugin": )" + wDeep + " }", wPath);
        EXPECT_EQ(wRun.mExitCode, 2);
        // "{ \"plugin\": " is 12 bytes; the 64th '[' is the 65th level.
        EXPECT_EQ(wRun.mErr, "ovel-host: error: bad configuration " + wPath +
                                 ": not valid JSON: lists and objects nest deeper than 64 levels at byte 76\n");

        StandIn::sRegisterMap wMap;
        std::string wError;
        // The register map reader has the same limit and counts alike: "{ \"blocks\": " is also 12
        // bytes long, so the 64th '[' is again byte 76. Only the host's prefix is absent.
        EXPECT_FALSE(StandIn::ParseRegisterMap(R"({ "blocks": )" + wDeep + " }", wMap, wError));
        EXPECT_EQ(wError, "not valid JSON: lists and objects nest deeper than 64 levels at byte 76");
        // Brackets inside texts are no nesting.
        EXPECT_TRUE(StandIn::CheckJsonDepth("[\"" + wDeep + "\\\"\"]", wError));
    }

    // Error messages quote at most 64 bytes of a value and then add "...", so the size of the
    // input does not carry over into the output.
    TEST(HostHostileInputTest, AHugeValueIsQuotedAsAShortCutExcerpt)
    {
        // 16 MiB, far more than an excerpt shows.
        const std::string wHuge(16 * 1024 * 1024, 'x');
        std::string wPath;
        // The configuration has no 'line' either, yet the format is what gets reported: only the
        // first error found is printed.
        const auto wText =
            R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [ { "id": 1, "address": 100, "format": ")" +
            wHuge + R"(" } ] } })";
        const auto wRun = RunOnText("huge", wText, wPath);
        EXPECT_EQ(wRun.mExitCode, 2);
        // The value is quoted as JSON, so its opening quote is one of the 64 bytes and 63
        // characters follow. The closing quote is lost in the cut.
        EXPECT_EQ(wRun.mErr, "ovel-host: error: bad configuration " + wPath + ": 'product.services[0].format': \"" +
                                 std::string(63, 'x') +
                                 "... is not a value format (BINARY, DCHAR, FLOAT32, FLOAT64, S16, S32, S64, S8, STRING, U16, "
                                 "U32, U64, U8, VERSION)\n");

        // A huge list, a huge key and a huge plug-in name: each message stays one short line.
        const std::string wList = "[\"" + wHuge + "\", 2]";
        // Here the bracket and the quote take two bytes, which leaves 62 characters. RunOnText()
        // sets wPath anew, so each expectation must be built after its own run.
        const auto wListRun = RunOnText("list", R"({ "plugin": )" + wList + " }", wPath);
        EXPECT_EQ(wListRun.mErr, "ovel-host: error: bad configuration " + wPath + ": 'plugin': [\"" + std::string(62, 'x') +
                                     "... is not a non-empty text\n");
        const auto wKeyRun = RunOnText("key", R"({ ")" + wHuge + R"(": 1 })", wPath);
        // A key is shown without JSON quotes, so all 64 bytes are its own. The single quotes
        // around it belong to the message and follow the dots.
        EXPECT_EQ(wKeyRun.mErr,
                  "ovel-host: error: bad configuration " + wPath + ": '" + std::string(64, 'x') + "...': unknown key\n");
        // This configuration is well formed, so the run gets as far as looking for the plug-in and
        // ends with code 3 instead of 2.
        const auto wPluginRun =
            RunOnText("plugin",
                      R"({ "plugin": ")" + wHuge +
                          R"(", "product": { "communication": { "address": "1" } }, "line": { "device": "/dev/null" } })",
                      wPath);
        EXPECT_EQ(wPluginRun.mExitCode, 3);
        // Only a bound, as the exact wording is not pinned down here. It allows for more than a
        // 64-byte excerpt but is tiny beside the 16 MiB name.
        EXPECT_LT(wPluginRun.mErr.size(), 1100U);
        EXPECT_EQ(std::count(wPluginRun.mErr.begin(), wPluginRun.mErr.end(), '\n'), 1);
    }

    TEST(HostHostileInputTest, ExcerptsCutOnCharacterBoundariesAndEscapeControlBytes)
    {
        // A value within the limit comes back whole. The raw literal holds a backslash and an n;
        // parsing makes a newline of them and the excerpt writes it as \n again.
        EXPECT_EQ(StandIn::Excerpt(nlohmann::json::parse(R"({"a":[1,"b\n"]})")), R"({"a":[1,"b\n"]})");
        // With a limit of 5 the opening quote and four characters remain; the dots come on top of
        // the limit.
        EXPECT_EQ(StandIn::Excerpt(nlohmann::json(std::string(10, 'x')), 5), "\"xxxx...");
        // "é" is two bytes: a cut never splits it.
        EXPECT_EQ(StandIn::Printable("ab\xC3\xA9", 3), "ab...");
        // Control bytes are written as \x and two digits, here for the tab (09) and for DEL (7F).
        // The limit of 64 is not reached, so nothing is cut.
        EXPECT_EQ(StandIn::Printable("a\tb\x7F", 64), "a\\x09b\\x7F");
    }

    // Names come from the configuration and texts from the registers. Both end up in lines that
    // other programs may read, so a newline in either must not begin a new line of output.
    TEST(HostHostileInputTest, NamesAndTextsCannotForgeAnOutputLine)
    {
        const std::string wMap = TestHost::TempPath("host-hostile-map.json");
        // Register 100 holds a plain number. 16706 is 0x4142, the letters "AB", and 2573 is
        // 0x0A0D, a line feed and a carriage return, so the STRING over 101 and 102 carries line
        // breaks of its own.
        std::ofstream(wMap) << R"({ "slave": 1, "blocks": [ { "address": 100, "registers": [7, 16706, 2573] } ] })";
        std::string wPath;
        // The \n in the first name stays as two characters in the raw literal and becomes a real
        // newline when the host parses the JSON. What follows it is worded like a genuine value
        // line for service 2. One cycle is enough, as each service is then printed once.
        const auto wRun =
            RunOnText("names",
                      R"({ "plugin": "bristow-plugin", "product": { "communication": { "address": "1" }, "services": [
            { "id": 1, "address": 100, "name": "x\nvalue cycle=1 product=BRISTOW service channel=0 id=2 status=VALID value=42" },
            { "id": 2, "address": 101, "name": "a b" }, { "id": 3, "address": 101, "length": 2, "format": "STRING", "name": "plain" } ] },
            "line": { "simulator": ")" +
                          wMap + R"(", "response_timeout_ms": 20, "cycle_ms": 0 }, "run": { "cycles": 1 } })",
                      wPath);
        std::remove(wMap.c_str());
        // Without a successful run there are no lines to compare, so the test stops here and shows
        // the host's error. The map has already been removed.
        ASSERT_EQ(wRun.mExitCode, 0) << wRun.mErr;
        std::istringstream wLines(wRun.mOut);
        std::vector<std::string> wValues;
        for (std::string wLine; std::getline(wLines, wLine);)
        {
            // Other output is passed over. A name that did break its line would leave a piece
            // beginning with "value " and so turn up here as an extra entry.
            if (wLine.rfind("value ", 0) == 0)
            {
                wValues.push_back(wLine);
            }
        }
        // Checks number, order and wording at once, so one extra line fails the test. Names with a
        // space or a control byte are put in quotes, while "plain" stays bare; the text of a
        // STRING is quoted, with its line breaks escaped.
        EXPECT_THAT(
            wValues,
            ::testing::ElementsAre(
                "value cycle=1 product=BRISTOW service channel=0 id=1 name=\"x\\x0Avalue cycle=1 product=BRISTOW service "
                "channel=0 "
                "id=2 status=VALID value=42\" status=VALID value=7 unit=none",
                "value cycle=1 product=BRISTOW service channel=0 id=2 name=\"a b\" status=VALID value=16706 unit=none",
                "value cycle=1 product=BRISTOW service channel=0 id=3 name=plain status=VALID text=\"AB\\x0A\\x0D\" unit=none"));
    }

    // A line of readings and what must come of it. mValid and mHasReading are separate because a
    // blank line or a comment is valid without giving a reading.
    struct sReadingLineCase
    {
        const char* mLine;
        bool mValid;
        bool mHasReading;
        // LOCALIO_NONE where the line gives no reading, which is also what a rejected line must
        // leave behind.
        ExtensionModule::eLocalIoType mInput;
        bool mIsFlag;
        bool mFlag;
        const char* mText; // the reading's text, or the error when not valid
    };

    // The first word picks the input, and the input decides how the rest is taken: as a flag for
    // the status inputs, as text for the others.
    TEST(HostReadingLineTest, InputByNumberOrNameStatusInputsTakeFlagsOthersTheirText)
    {
        using ExtensionModule::eLocalIoType;
        // A number and a name can mean the same input: 4 is STATUS2 and 8 is TEMPERATURE_PT100. In
        // "PULSE2  17 counts" both spaces after the name are dropped, but the one inside the text
        // stays. Only a carriage return at the end of the line is removed; the one within
        // "yes\rtrue" remains part of the value and appears escaped in the error. Names must match
        // in case, so "pulse1" is refused.
        const sReadingLineCase wCases[] = {
            {"1 42", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, false, false, "42"},
            {"PULSE2  17 counts", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2, false, false, "17 counts"},
            {"3 1", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, true, true, ""},
            {"STATUS2 false", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, true, false, ""},
            {"4 true", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, true, true, ""},
            {"TEMPERATURE_PT100 21.5", true, true, eLocalIoType::LOCALIO_TEMPERATURE_PT100, false, false, "21.5"},
            {"8 -3", true, true, eLocalIoType::LOCALIO_TEMPERATURE_PT100, false, false, "-3"},
            {"  # a comment", true, false, eLocalIoType::LOCALIO_NONE, false, false, ""},
            {"", true, false, eLocalIoType::LOCALIO_NONE, false, false, ""},
            // Lines ending CR LF read as their LF form.
            {"STATUS1 true\r", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, true, true, ""},
            {"4 0\r", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2, true, false, ""},
            {"1 42\r", true, true, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, false, false, "42"},
            {"\r", true, false, eLocalIoType::LOCALIO_NONE, false, false, ""},
            {"STATUS1 yes\rtrue", false, false, eLocalIoType::LOCALIO_NONE, false, false,
             "'yes\\x0Dtrue' is not a status reading (true, false, 1 or 0)"},
            {"9 1", false, false, eLocalIoType::LOCALIO_NONE, false, false,
             "'9' is not an input (1..8 or a name such as PULSE1)"},
            {"pulse1 3", false, false, eLocalIoType::LOCALIO_NONE, false, false,
             "'pulse1' is not an input (1..8 or a name such as PULSE1)"},
            {"STATUS1 yes", false, false, eLocalIoType::LOCALIO_NONE, false, false,
             "'yes' is not a status reading (true, false, 1 or 0)"},
        };
        for (const auto& wCase : wCases)
        {
            // A new reading for each row, so the expected LOCALIO_NONE and false flags cannot be
            // left over from the row before.
            Host::sReading wReading;
            // Starts as true, so the rows expecting false show that the parser sets it itself, for
            // rejected lines too.
            bool wHasReading = true;
            std::string wError;
            ASSERT_EQ(Host::ParseReadingLine(wCase.mLine, wReading, wHasReading, wError), wCase.mValid) << wCase.mLine;
            EXPECT_EQ(wHasReading, wCase.mHasReading) << wCase.mLine;
            EXPECT_EQ(wReading.mInput, wCase.mInput) << wCase.mLine;
            EXPECT_EQ(wReading.mIsFlag, wCase.mIsFlag) << wCase.mLine;
            EXPECT_EQ(wReading.mFlag, wCase.mFlag) << wCase.mLine;
            // One column serves both outcomes: the reading's text for a valid line, the error for
            // a rejected one. Flags and lines without a reading leave the text empty.
            EXPECT_EQ(wCase.mValid ? wReading.mText : wError, wCase.mText) << wCase.mLine;
        }
    }

    // Mistakes on the command line end with code 1, apart from code 2 for a configuration that was
    // named but cannot be used.
    TEST(HostUsageTest, NoConfigurationOrBadOptionIsAUsageError)
    {
        const auto wNone = RunHost({});
        EXPECT_EQ(wNone.mExitCode, 1);
        EXPECT_THAT(wNone.mErr, ::testing::StartsWith("ovel-host: error: no configuration file given\nusage: ovel-host "));
        // "two" is not a number of cycles. The option is reported rather than x.json, which need
        // not exist for this test.
        const auto wBad = RunHost({"--cycles", "two", "x.json"});
        EXPECT_EQ(wBad.mExitCode, 1);
        EXPECT_THAT(wBad.mErr, ::testing::StartsWith("ovel-host: error: bad argument '--cycles'\n"));
        const auto wUnreadable = RunHost({"/nonexistent/ovel.json"});
        EXPECT_EQ(wUnreadable.mExitCode, 2);
        // Compared in full, unlike the two above: a file that cannot be read gives its one line
        // and no usage text.
        EXPECT_EQ(wUnreadable.mErr, "ovel-host: error: bad configuration /nonexistent/ovel.json: cannot be read\n");
    }

    // Starts the built program through the shell, where the other tests use RunHost(), so its real
    // exit status and standard error are checked too.
    TEST(HostProgramTest, TheProgramExitsWithTheCodeAndPrintsTheLine)
    {
        const std::string wErr = TestHost::TempPath("ovel-host-stderr.txt");
        // Single quotes let both paths contain spaces; a path with a single quote in it would
        // break the command.
        const std::string wCommand = std::string("'") + OVEL_HOST_PROGRAM + "' /nonexistent/ovel.json 2> '" + wErr + "'";
        const int wStatus = std::system(wCommand.c_str());
        // system() returns a wait status, not the exit code. WEXITSTATUS has a meaning only if the
        // shell ended normally, hence the check before it.
        ASSERT_TRUE(WIFEXITED(wStatus));
        EXPECT_EQ(WEXITSTATUS(wStatus), 2);
        std::ifstream wFile(wErr);
        std::string wLine;
        // The shell has waited for the program, so the file is complete. getline() drops the
        // newline, which is why the expected text has none.
        std::getline(wFile, wLine);
        EXPECT_EQ(wLine, "ovel-host: error: bad configuration /nonexistent/ovel.json: cannot be read");
        std::remove(wErr.c_str());
    }
} // namespace
