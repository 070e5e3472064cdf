// Reading the host's JSON configuration; every refusal names the key and the value.
#include "HostConfig.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Host
{
    namespace
    {
        using Json = nlohmann::json;
        using ConfigurationModule::eValueFormatType;

        // Thrown by the readers below for a well-formed document whose content is refused, and
        // caught only in ParseConfig, which turns it into the error text. It stays separate from
        // the JSON library's exceptions so that its message, already complete with the key, is
        // passed on unchanged.
        struct ConfigError : std::runtime_error
        {
            using std::runtime_error::runtime_error;
        };

        // The static map is built on the first call and then lives on, so references and iterators
        // into it stay valid. FormatName relies on this, because it returns a pointer into one of
        // the keys.
        const std::map<std::string, eValueFormatType>& Formats()
        {
            static const std::map<std::string, eValueFormatType> scFormats = {
                {"DCHAR", ConfigurationModule::VALUE_FORMAT_DCHAR},
                {"U16", ConfigurationModule::VALUE_FORMAT_U16},
                {"S16", ConfigurationModule::VALUE_FORMAT_S16},
                {"U32", ConfigurationModule::VALUE_FORMAT_U32},
                {"S32", ConfigurationModule::VALUE_FORMAT_S32},
                {"U64", ConfigurationModule::VALUE_FORMAT_U64},
                {"S64", ConfigurationModule::VALUE_FORMAT_S64},
                {"STRING", ConfigurationModule::VALUE_FORMAT_STRING},
                {"FLOAT32", ConfigurationModule::VALUE_FORMAT_IEE754_32},
                {"FLOAT64", ConfigurationModule::VALUE_FORMAT_IEE754_64},
                {"U8", ConfigurationModule::VALUE_FORMAT_U8},
                {"S8", ConfigurationModule::VALUE_FORMAT_S8},
                {"VERSION", ConfigurationModule::VALUE_FORMAT_VERSION},
                {"BINARY", ConfigurationModule::VALUE_FORMAT_BINARY},
            };
            return scFormats;
        }

        // Keyed by number, so UnitName can look up directly while ReadUnit has to scan for a name.
        // The refusal text in ReadUnit repeats these names by hand, so an added unit must be added
        // there too.
        const std::map<int, std::string>& Units()
        {
            static const std::map<int, std::string> scUnits = {{1, "none"},  {111, "degC"}, {112, "degF"},
                                                               {113, "K"},   {200, "Wh"},   {201, "kWh"},
                                                               {202, "MWh"}, {300, "m3"},   {301, "l"}};
            return scUnits;
        }

        // Serves both the "input" key of a configured reading and the first word of a reading
        // line, through InputFromText. The refusal text in ReadInput lists the same eight names by
        // hand and must follow a change here.
        const std::map<std::string, ExtensionModule::eLocalIoType>& Inputs()
        {
            using ExtensionModule::eLocalIoType;
            static const std::map<std::string, eLocalIoType> scInputs = {
                {"PULSE1", eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1},
                {"PULSE2", eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2},
                {"STATUS1", eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1},
                {"STATUS2", eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2},
                {"ANALOG1", eLocalIoType::LOCALIO_ANALOG_INPUT1},
                {"ANALOG2", eLocalIoType::LOCALIO_ANALOG_INPUT2},
                {"TEMPERATURE_INTERNAL", eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL},
                {"TEMPERATURE_PT100", eLocalIoType::LOCALIO_TEMPERATURE_PT100},
            };
            return scInputs;
        }

        // An input by its name, such as PULSE1. Return value: false when no input has that name.
        bool InputFromText(const std::string& arName, ExtensionModule::eLocalIoType& arInput)
        {
            // arInput is written only on a match, so after a false return the caller still holds
            // whatever it passed in.
            auto wIt = Inputs().find(arName);
            if (wIt == Inputs().end())
            {
                return false;
            }
            arInput = wIt->second;
            return true;
        }

        // Walks the document, knowing where it is, so that a refusal can name its key.
        class Node
        {
        public:
            // Only a reference to the JSON value is kept, so the parsed document must outlive its
            // nodes; ParseConfig keeps the root in a local variable while Read runs. A child node
            // refers into the document and not to its parent node, so chains such as
            // arNode["id"].Integer(...) work on temporaries.
            Node(const Json& arValue, std::string aKey) : mrValue(arValue), mKey(std::move(aKey)) {}

            const Json& Value() const { return mrValue; }
            const std::string& Key() const { return mKey; }
            // Anything that is not an object has no keys, so asking is possible before the type
            // has been checked. The readers use this to tell an optional key from a required one.
            bool Has(const char* apName) const { return mrValue.is_object() && mrValue.contains(apName); }

            Node operator[](const char* apName) const
            {
                // This makes a plain subscript mean "required": optional keys are tested with Has
                // first. The exception is built here and not through Fail, because a missing key
                // has no value to quote.
                if (!Has(apName))
                {
                    throw ConfigError("'" + Join(apName) + "': missing");
                }
                return Node(mrValue.at(apName), Join(apName));
            }

            // The index goes into the key path, so the id of the third service is reported as
            // 'product.services[2].id'. Callers bound the index with ArraySize, which also
            // establishes that the value is a list.
            Node operator[](size_t aIndex) const { return Node(mrValue.at(aIndex), mKey + "[" + std::to_string(aIndex) + "]"); }

            // Being noreturn lets callers treat it as the end of a branch: ReadFormat, for
            // example, dereferences its iterator right after the check without a return in
            // between.
            [[noreturn]] void Fail(const std::string& arWhat) const
            {
                throw ConfigError("'" + mKey + "': " + StandIn::Excerpt(mrValue) + " " + arWhat);
            }

            // Refuses keys outside the given set. Without this a misspelt optional key would pass
            // unnoticed and its default would be used. Callers run it before reading members, so
            // it also settles that the value is an object.
            void ExpectObject(const std::set<std::string>& arKnown) const
            {
                if (!mrValue.is_object())
                {
                    Fail("is not an object");
                }
                for (const auto& wItem : mrValue.items())
                {
                    if (arKnown.count(wItem.key()) == 0)
                    {
                        throw ConfigError("'" + Join(wItem.key()) + "': unknown key");
                    }
                }
            }

            size_t ArraySize() const
            {
                if (!mrValue.is_array())
                {
                    Fail("is not a list");
                }
                return mrValue.size();
            }

            std::string Text() const
            {
                // The type is tested before get, which would otherwise throw the library's own
                // type error, without the key path. An empty text is refused like a wrong type, so
                // callers never get an empty string.
                if (!mrValue.is_string() || mrValue.get<std::string>().empty())
                {
                    Fail("is not a non-empty text");
                }
                return mrValue.get<std::string>();
            }

            bool Flag() const
            {
                if (!mrValue.is_boolean())
                {
                    Fail("is not true or false");
                }
                return mrValue.get<bool>();
            }

            double Number() const
            {
                if (!mrValue.is_number())
                {
                    Fail("is not a number");
                }
                return mrValue.get<double>();
            }

            // An integer in aMin..aMax, written as a number or as a "0x" text.
            long long Integer(long long aMin, long long aMax) const
            {
                // JSON has no hexadecimal numbers, so they arrive as texts: for "0x1F" the digits
                // "1F" go to the parser, while a bare "0x" fails the size test and is refused as
                // no integer. A number with a fraction or exponent, such as 3.0, is not an integer
                // here either.
                long long wValue = 0;
                if (mrValue.is_number_integer())
                {
                    wValue = mrValue.get<long long>();
                }
                else if (mrValue.is_string() && mrValue.get<std::string>().rfind("0x", 0) == 0 &&
                         mrValue.get<std::string>().size() > 2)
                {
                    if (!StandIn::ParseHexDigits(mrValue.get<std::string>().substr(2), wValue))
                    {
                        Fail("is not a hexadecimal number");
                    }
                }
                else
                {
                    Fail("is not an integer");
                }
                // Both spellings meet here, so the limits hold for each. Callers depend on this
                // check when they cast the result to a narrower type, and choose aMin and aMax to
                // fit that type.
                if (wValue < aMin || wValue > aMax)
                {
                    Fail("is out of range " + std::to_string(aMin) + ".." + std::to_string(aMax));
                }
                return wValue;
            }

        private:
            // Keys come from the document: printed cut, with control bytes escaped.
            std::string Join(const std::string& arName) const
            {
                // The root node has an empty key, so its members are named without a leading dot:
                // "product" first, then "product.type".
                const std::string wName = StandIn::Printable(arName);
                return mKey.empty() ? wName : mKey + "." + wName;
            }

            const Json& mrValue;
            std::string mKey;
        };

        // Accepts a name from the table or any number from 0 to 65535, listed or not; UnitName
        // prints an unlisted 250 as "unit250". A text is compared with names only, so the "0x"
        // spelling that Integer takes elsewhere is refused for a unit.
        int ReadUnit(const Node& arNode)
        {
            if (arNode.Value().is_string())
            {
                const std::string wName = arNode.Value().get<std::string>();
                for (const auto& wUnit : Units())
                {
                    if (wUnit.second == wName)
                    {
                        return wUnit.first;
                    }
                }
                arNode.Fail("is not a unit name (none, degC, degF, K, Wh, kWh, MWh, m3, l) or a unit number");
            }
            return static_cast<int>(arNode.Integer(0, 0xFFFF));
        }

        eValueFormatType ReadFormat(const Node& arNode)
        {
            // A value that is not a text becomes an empty name, which matches no format, so wrong
            // types and unknown names share one refusal.
            const std::string wName = arNode.Value().is_string() ? arNode.Value().get<std::string>() : std::string();
            auto wIt = Formats().find(wName);
            if (wIt == Formats().end())
            {
                // The list of accepted names is built from the table, so a new format appears in
                // the message without further edits.
                std::string wNames;
                for (const auto& wFormat : Formats())
                {
                    wNames += (wNames.empty() ? "" : ", ") + wFormat.first;
                }
                arNode.Fail("is not a value format (" + wNames + ")");
            }
            return wIt->second;
        }

        // Registers a value of the format occupies when the configuration names no length.
        int DefaultLength(eValueFormatType aFormat)
        {
            // The result counts 16-bit registers: a 32-bit value takes 2, a 64-bit value takes 4.
            // The 0 for texts is a marker that ReadValue tests before it accepts a Modbus value
            // without a length.
            switch (aFormat)
            {
            case ConfigurationModule::VALUE_FORMAT_U32:
            case ConfigurationModule::VALUE_FORMAT_S32:
            case ConfigurationModule::VALUE_FORMAT_IEE754_32:
                return 2;
            case ConfigurationModule::VALUE_FORMAT_U64:
            case ConfigurationModule::VALUE_FORMAT_S64:
            case ConfigurationModule::VALUE_FORMAT_IEE754_64:
                return 4;
            case ConfigurationModule::VALUE_FORMAT_STRING:
            case ConfigurationModule::VALUE_FORMAT_VERSION:
                return 0; // must be given
            default:
                return 1;
            }
        }

        // The largest magnitude a value of the format can have before its resolution is applied.
        double LargestRaw(eValueFormatType aFormat, int aLength)
        {
            // ReadValue multiplies this bound by the resolution to see whether scaling could leave
            // the range of a double. For text formats the bound of 0 lets every finite resolution
            // through.
            switch (aFormat)
            {
            case ConfigurationModule::VALUE_FORMAT_IEE754_32:
                return static_cast<double>(std::numeric_limits<float>::max());
            case ConfigurationModule::VALUE_FORMAT_IEE754_64:
                // Any factor above 1 could overflow the very largest doubles, which no device
                // reports as a reading: only a resolution that is itself non-finite is refused.
                return 1.0;
            case ConfigurationModule::VALUE_FORMAT_STRING:
            case ConfigurationModule::VALUE_FORMAT_VERSION:
                return 0.0; // texts take no resolution
            default:
                // Integers are bounded by their width, clamped to 1..4 registers: one register
                // gives 65536, two give 2^32, and four or more give 2^64. The clamp also covers a
                // length of 0.
                return std::ldexp(1.0, 16 * std::min(std::max(aLength, 1), 4));
            }
        }

        // Turns one entry of "services" or "settings" into a record. The two flags decide which
        // keys are allowed and which defaults apply. It checks the entry by itself; duplicates and
        // group membership need the other entries and are checked by Read.
        sValueEntry ReadValue(const Node& arNode, bool aIsSetting, bool aLocalIo)
        {
            // The set starts with the keys that all kinds of value share and grows by kind. Local
            // I/O has no registers, so "address" and "length" are refused there, and a setting
            // takes no offset, unit, priority or byte order.
            std::set<std::string> wKnown = {"name",  "channel", "id",   "format",        "resolution",
                                            "group", "mask",    "rank", "not_available", "in_card"};
            if (!aLocalIo)
            {
                wKnown.insert({"address", "length"});
            }
            if (!aIsSetting)
            {
                wKnown.insert({"offset", "unit", "priority", "little_endian"});
                if (aLocalIo)
                {
                    wKnown.insert("initial_value");
                }
            }
            arNode.ExpectObject(wKnown);
            sValueEntry wEntry;
            wEntry.mIsSetting = aIsSetting;
            wEntry.mName = arNode.Has("name") ? arNode["name"].Text() : std::string();
            wEntry.mChannel = static_cast<std::uint16_t>(arNode.Has("channel") ? arNode["channel"].Integer(0, 0xFFFF) : 0);
            wEntry.mId = static_cast<std::uint16_t>(arNode["id"].Integer(0, 0xFFFF));
            wEntry.mFormat = arNode.Has("format")
                                 ? ReadFormat(arNode["format"])
                                 : (aLocalIo ? ConfigurationModule::VALUE_FORMAT_S32 : ConfigurationModule::VALUE_FORMAT_U16);
            wEntry.mInCard = arNode.Has("in_card") && arNode["in_card"].Flag();

            // The format must be known by now, since it supplies the length when none is given.
            // For local I/O this default stays, because its entries cannot contain "length".
            int wLength = DefaultLength(wEntry.mFormat);
            std::uint16_t wAddress = 0;
            if (!aLocalIo)
            {
                wAddress = static_cast<std::uint16_t>(arNode["address"].Integer(0, 0xFFFF));
                if (arNode.Has("length"))
                {
                    wLength = static_cast<int>(arNode["length"].Integer(1, 125));
                }
                else if (wLength == 0)
                {
                    throw ConfigError("'" + arNode.Key() + ".length': missing (a " + FormatName(wEntry.mFormat) +
                                      " value needs its register count)");
                }
                // The sum is done in int, so it cannot wrap at 16 bits. One register at address
                // 65535 gives 65536 and passes; two registers there give 65537 and are refused.
                // The refusal points at "length" if it was written, otherwise at "address".
                if (wAddress + wLength > 0x10000)
                {
                    (arNode.Has("length") ? arNode["length"] : arNode["address"])
                        .Fail("runs past register 65535 (" + std::to_string(wLength) + " registers from address " +
                              std::to_string(wAddress) + ")");
                }
            }
            const double wResolution = arNode.Has("resolution") ? arNode["resolution"].Number() : 1.0;
            // The product is tested, not the factor alone. A resolution of 1e305 is finite, but
            // times the 65536 of a one-register integer it overflows a double, and every large
            // reading would turn into infinity.
            if (arNode.Has("resolution") && !std::isfinite(wResolution * LargestRaw(wEntry.mFormat, wLength)))
            {
                arNode["resolution"].Fail(std::string("makes ") + FormatName(wEntry.mFormat) + " values non-finite");
            }
            // The upper limit keeps the id inside a signed 16-bit field. As given ids start at 1,
            // 0 can stand for "no group", which Read tests before it looks a group up. Mask and
            // rank below use 0 for "not given" in the same way.
            const std::int16_t wGroup = static_cast<std::int16_t>(arNode.Has("group") ? arNode["group"].Integer(1, 0x7FFF) : 0);
            const std::int64_t wMask = arNode.Has("mask") ? arNode["mask"].Integer(1, std::numeric_limits<long long>::max()) : 0;
            // Rank 1 is the lowest bit of the value the registers hold (at most 64 bits).
            const int wBits =
                wEntry.mFormat == ConfigurationModule::VALUE_FORMAT_BINARY && !aLocalIo ? std::min(64, 16 * wLength) : 64;
            const std::int64_t wRank = arNode.Has("rank") ? arNode["rank"].Integer(1, wBits) : 0;
            // Presence is kept apart from the number, because 0 is a legitimate "not available"
            // marker and could not be told from an absent key.
            const bool wHasNotAvailable = arNode.Has("not_available");
            const double wNotAvailable = wHasNotAvailable ? arNode["not_available"].Number() : 0.0;

            // What a setting's record and a service's record share.
            const auto wFillCommon = [&](auto& arRecord, ConfigurationModule::eRequestType aType) {
                arRecord.mConfigured = true;
                arRecord.mId = wEntry.mId;
                arRecord.mType = aType;
                arRecord.mAddress = wAddress;
                arRecord.mLength = static_cast<std::uint16_t>(wLength);
                arRecord.mGroupId = wGroup;
                arRecord.mFormatId = wEntry.mFormat;
                arRecord.mResolution = wResolution;
                arRecord.mValueMask = wMask;
                arRecord.mValueRank = wRank;
                arRecord.mHasValueNotAvailable = wHasNotAvailable;
                arRecord.mValueNotAvailable = wNotAvailable;
            };
            if (aIsSetting)
            {
                wFillCommon(wEntry.mSetting, ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_LONG_TIME_ADD);
            }
            else
            {
                auto& wService = wEntry.mService;
                wFillCommon(wService, ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD);
                // Marks whether the address and length come from register access. A local I/O
                // service still has both fields filled, with address 0 and the default length, and
                // this flag tells them apart from real ones.
                wService.mAccessConfigured = !aLocalIo;
                wService.mPriority =
                    static_cast<std::uint16_t>(arNode.Has("priority") ? arNode["priority"].Integer(0, 0xFFFF) : 1);
                wService.mOffset = arNode.Has("offset") ? arNode["offset"].Number() : 0.0;
                // The default 1 is the number of "none" in the unit table.
                wService.mUnitId = static_cast<std::uint16_t>(arNode.Has("unit") ? ReadUnit(arNode["unit"]) : 1);
                wService.mLittleEndian = arNode.Has("little_endian") && arNode["little_endian"].Flag();
                // Reachable only for a local I/O service, since the key check at the top refuses
                // "initial_value" on other values. The flag keeps an explicit 0 distinct from no
                // initial value.
                if (arNode.Has("initial_value"))
                {
                    wEntry.mHasInitialValue = true;
                    wEntry.mInitialValue = arNode["initial_value"].Number();
                }
            }
            return wEntry;
        }

        ExtensionModule::eLocalIoType ReadInput(const Node& arNode)
        {
            if (arNode.Value().is_string())
            {
                ExtensionModule::eLocalIoType wInput = ExtensionModule::eLocalIoType::LOCALIO_NONE;
                if (!InputFromText(arNode.Value().get<std::string>(), wInput))
                {
                    arNode.Fail("is not an input (PULSE1, PULSE2, STATUS1, STATUS2, ANALOG1, ANALOG2, TEMPERATURE_INTERNAL, "
                                "TEMPERATURE_PT100 or 1..8)");
                }
                return wInput;
            }
            // The number is cast straight to the enumeration, so 1..8 are the enumeration's own
            // values. ParseReadingLine does the same with a single digit, and both must change
            // together if inputs are added.
            return static_cast<ExtensionModule::eLocalIoType>(arNode.Integer(1, 8));
        }

        // Fills the serial line section. Every key except the choice of simulator or device is
        // optional, and an absent one leaves the value that sHostConfig was created with.
        void ReadLine(const Node& arNode, sHostConfig& arConfig)
        {
            arNode.ExpectObject({"simulator", "device", "baud", "parity", "data_bits", "stop_bits", "response_timeout_ms",
                                 "byte_timeout_ms", "cycle_ms", "time_sync_register", "time_sync_period_s"});
            auto& wLine = arConfig.mLine;
            // Equal answers mean that both keys are present or both are absent, so one comparison
            // refuses both cases.
            if (arNode.Has("simulator") == arNode.Has("device"))
            {
                throw ConfigError("'" + arNode.Key() +
                                  "': give either 'simulator' (a register map file) or 'device' (a serial device)");
            }
            if (arNode.Has("simulator"))
            {
                arConfig.mSimulated = true;
                // The path is taken relative to the configuration file's directory, which
                // ParseConfig must therefore set before it calls Read. The map is loaded at once,
                // so an unreadable map refuses the whole configuration and not just a later run.
                arConfig.mRegisterMapPath = Resolve(arConfig.mDirectory, arNode["simulator"].Text());
                std::string wError;
                if (!StandIn::LoadRegisterMap(arConfig.mRegisterMapPath, arConfig.mRegisterMap, wError))
                {
                    throw ConfigError("'" + arNode.Key() + ".simulator': " + wError);
                }
            }
            else
            {
                wLine.mDevice = arNode["device"].Text();
            }
            if (arNode.Has("baud"))
            {
                wLine.mBaudRate = static_cast<int>(arNode["baud"].Integer(300, 4000000));
            }
            if (arNode.Has("parity"))
            {
                const Node wParity = arNode["parity"];
                // As in ReadFormat, a value of another type becomes an empty text and falls
                // through to the refusal. The accepted words are case-sensitive: "even" and "E"
                // pass, "Even" does not.
                const std::string wText = wParity.Value().is_string() ? wParity.Value().get<std::string>() : std::string();
                if (wText == "none" || wText == "N")
                {
                    wLine.mParity = 'N';
                }
                else if (wText == "even" || wText == "E")
                {
                    wLine.mParity = 'E';
                }
                else if (wText == "odd" || wText == "O")
                {
                    wLine.mParity = 'O';
                }
                else
                {
                    wParity.Fail("is not a parity (none, even, odd)");
                }
            }
            if (arNode.Has("data_bits"))
            {
                wLine.mDataBits = static_cast<int>(arNode["data_bits"].Integer(5, 8));
            }
            if (arNode.Has("stop_bits"))
            {
                wLine.mStopBits = static_cast<int>(arNode["stop_bits"].Integer(1, 2));
            }
            if (arNode.Has("response_timeout_ms"))
            {
                wLine.mResponseTimeoutMs = static_cast<int>(arNode["response_timeout_ms"].Integer(1, 60000));
            }
            if (arNode.Has("byte_timeout_ms"))
            {
                wLine.mByteTimeoutMs = static_cast<int>(arNode["byte_timeout_ms"].Integer(1, 60000));
            }
            if (arNode.Has("cycle_ms"))
            {
                // Unlike the two timeouts above, the cycle period may be 0; its upper limit is one
                // hour.
                wLine.mCyclePeriodMs = static_cast<int>(arNode["cycle_ms"].Integer(0, 3600000));
            }
            if (arNode.Has("time_sync_register"))
            {
                // The limit is 65530, which leaves five more register addresses after the first
                // without passing 65535.
                wLine.mTimeSyncRegister = static_cast<std::uint16_t>(arNode["time_sync_register"].Integer(0, 0xFFFF - 5));
            }
            if (arNode.Has("time_sync_period_s"))
            {
                wLine.mTimeSyncPeriodSecs = static_cast<int>(arNode["time_sync_period_s"].Integer(1, 86400 * 365));
            }
        }

        // Reads top down, and the order matters: the plugin keys decide between local I/O and
        // Modbus, that choice decides which product keys are known, and the groups must be stored
        // before the values that name them. The first refusal throws and leaves arConfig partly
        // filled, which is harmless only because ParseConfig passes in a scratch object.
        void Read(const Node& arRoot, sHostConfig& arConfig)
        {
            arRoot.ExpectObject({"plugin", "driver_plugin", "product", "line", "run", "readings", "comment"});
            arConfig.mPlugin = arRoot["plugin"].Text();
            if (arRoot.Has("driver_plugin"))
            {
                arConfig.mDriverPlugin = arRoot["driver_plugin"].Text();
            }
            // Asked only after both plugin keys are stored, because the call takes no argument and
            // can judge only by what arConfig already holds.
            const bool wLocalIo = arConfig.IsLocalIo();

            const Node wProduct = arRoot["product"];
            wProduct.ExpectObject(
                wLocalIo ? std::set<std::string>{"identifier", "type", "communication", "services", "settings"}
                         : std::set<std::string>{"identifier", "type", "communication", "groups", "services", "settings"});
            if (wProduct.Has("identifier"))
            {
                arConfig.mProductIdentifier =
                    static_cast<int>(wProduct["identifier"].Integer(0, std::numeric_limits<int>::max()));
            }
            if (wProduct.Has("type"))
            {
                arConfig.mProductType = wProduct["type"].Text();
            }
            const Node wCommunication = wProduct["communication"];
            if (!wCommunication.Value().is_object())
            {
                wCommunication.Fail("is not an object of communication settings");
            }
            // The key names are not checked here, unlike in the other sections; only the type of
            // each value is. An integer 17 is stored as "17", so later code sees texts alone,
            // while fractions, booleans, lists and null are refused.
            for (const auto& wItem : wCommunication.Value().items())
            {
                // Settings are texts; a number is taken as its decimal text.
                if (wItem.value().is_string())
                {
                    arConfig.mCommunication[wItem.key()] = wItem.value().get<std::string>();
                }
                else if (wItem.value().is_number_integer())
                {
                    arConfig.mCommunication[wItem.key()] = std::to_string(wItem.value().get<long long>());
                }
                else
                {
                    wCommunication[wItem.key().c_str()].Fail("is not a text or an integer");
                }
            }
            if (arConfig.mCommunication.count("address") == 0)
            {
                throw ConfigError("'" + wCommunication.Key() + ".address': missing");
            }
            if (!wLocalIo)
            {
                // A product with no valid slave address accepts its settings and then reads nothing.
                const std::string& wAddress = arConfig.mCommunication["address"];
                // Only plain decimal digits count, and at most three of them, so std::stoi can
                // neither throw nor overflow. "17" and "017" both give 17; "0x11", "-1" and "1000"
                // are not taken as digits and become 0, which the range check then refuses.
                const bool wDigits =
                    !wAddress.empty() && wAddress.size() <= 3 && wAddress.find_first_not_of("0123456789") == std::string::npos;
                const int wSlave = wDigits ? std::stoi(wAddress) : 0;
                if (wSlave < 1 || wSlave > 247)
                {
                    wCommunication["address"].Fail("is not a slave address 1..247");
                }
            }
            if (wProduct.Has("groups"))
            {
                // Set as soon as the key is present, so an empty list of groups is still
                // distinguishable from no list.
                arConfig.mHasGroups = true;
                const Node wGroups = wProduct["groups"];
                for (size_t wIndex = 0; wIndex < wGroups.ArraySize(); ++wIndex)
                {
                    const Node wGroup = wGroups[wIndex];
                    wGroup.ExpectObject({"id", "address", "length"});
                    ConfigurationModule::sGroupConfigType wRecord{};
                    wRecord.mId = static_cast<std::uint16_t>(wGroup["id"].Integer(1, 0x7FFF));
                    wRecord.mAddress = static_cast<std::uint16_t>(wGroup["address"].Integer(0, 0xFFFF));
                    wRecord.mLength = static_cast<std::uint16_t>(wGroup["length"].Integer(1, 125));
                    // Same limit as for a single value: the last register, address + length - 1,
                    // may be 65535 at most.
                    if (wRecord.mAddress + wRecord.mLength > 0x10000)
                    {
                        wGroup["length"].Fail("registers from address " + std::to_string(wRecord.mAddress) +
                                              " run past register 65535");
                    }
                    // The map is keyed by id, so without this check a second group with the same
                    // id would silently replace the first.
                    if (arConfig.mGroups.count(wRecord.mId) > 0)
                    {
                        wGroup["id"].Fail("is given twice");
                    }
                    arConfig.mGroups[wRecord.mId] = wRecord;
                }
            }
            // Identity is the kind, the channel and the id together. Id 5 may appear once as a
            // service and once as a setting, or on two channels, but not twice among the services
            // of one channel.
            std::set<std::tuple<bool, int, int>> wSeen;
            // Services are read before settings, so mValues holds all services first, each list in
            // document order. Either list may be missing.
            for (const char* wpList : {"services", "settings"})
            {
                if (!wProduct.Has(wpList))
                {
                    continue;
                }
                const bool wIsSetting = std::string(wpList) == "settings";
                const Node wList = wProduct[wpList];
                for (size_t wIndex = 0; wIndex < wList.ArraySize(); ++wIndex)
                {
                    sValueEntry wEntry = ReadValue(wList[wIndex], wIsSetting, wLocalIo);
                    if (!wSeen.insert({wIsSetting, wEntry.mChannel, wEntry.mId}).second)
                    {
                        wList[wIndex]["id"].Fail("is given twice on channel " + std::to_string(wEntry.mChannel));
                    }
                    const std::int16_t wGroupId = wEntry.mIsSetting ? wEntry.mSetting.mGroupId : wEntry.mService.mGroupId;
                    if (wGroupId > 0)
                    {
                        auto wGroup = arConfig.mGroups.find(static_cast<std::uint16_t>(wGroupId));
                        if (wGroup == arConfig.mGroups.end())
                        {
                            wList[wIndex]["group"].Fail("names no group of 'product.groups'");
                        }
                        // A member outside its group's registers is never part of the group's block read.
                        const int wAddress = wEntry.mIsSetting ? wEntry.mSetting.mAddress : wEntry.mService.mAddress;
                        const int wLength = wEntry.mIsSetting ? wEntry.mSetting.mLength : wEntry.mService.mLength;
                        const int wFirst = wGroup->second.mAddress;
                        // The last register is inclusive. For a group at address 10 with length 5
                        // the range is 10..14: a value at 13 with length 2 ends at 14 and fits,
                        // with length 3 it ends at 15 and is refused.
                        const int wLast = wFirst + wGroup->second.mLength - 1;
                        if (!wLocalIo && (wAddress < wFirst || wAddress + wLength - 1 > wLast))
                        {
                            wList[wIndex]["address"].Fail("with length " + std::to_string(wLength) +
                                                          " lies outside the registers " + std::to_string(wFirst) + ".." +
                                                          std::to_string(wLast) + " of group " + std::to_string(wGroupId));
                        }
                    }
                    arConfig.mValues.push_back(wEntry);
                }
            }
            if (wLocalIo)
            {
                // The root's key check allows "line" and "readings" for both kinds of product, so
                // each branch has to refuse the one that does not belong to it.
                if (arRoot.Has("line"))
                {
                    throw ConfigError("'line': unknown key for local I/O");
                }
                if (!arRoot.Has("readings"))
                {
                    throw ConfigError("'readings': missing (a list of readings, or \"stdin\")");
                }
                const Node wReadings = arRoot["readings"];
                if (wReadings.Value().is_string())
                {
                    if (wReadings.Value().get<std::string>() != "stdin")
                    {
                        wReadings.Fail("is not a list of readings or \"stdin\"");
                    }
                    // With "stdin" no reading is stored here; the flag alone records where the
                    // readings are to come from.
                    arConfig.mReadingsFromInput = true;
                }
                else
                {
                    for (size_t wIndex = 0; wIndex < wReadings.ArraySize(); ++wIndex)
                    {
                        const Node wReading = wReadings[wIndex];
                        wReading.ExpectObject({"input", "value"});
                        sReading wRecord;
                        wRecord.mInput = ReadInput(wReading["input"]);
                        const Node wValue = wReading["value"];
                        // The JSON type selects the field: a boolean fills mFlag and sets mIsFlag,
                        // everything else ends up in mText. A number is stored as its JSON text,
                        // so 12.5 becomes "12.5".
                        if (wValue.Value().is_boolean())
                        {
                            wRecord.mIsFlag = true;
                            wRecord.mFlag = wValue.Value().get<bool>();
                        }
                        else if (wValue.Value().is_string())
                        {
                            wRecord.mText = wValue.Value().get<std::string>();
                        }
                        else if (wValue.Value().is_number())
                        {
                            wRecord.mText = wValue.Value().dump();
                        }
                        else
                        {
                            wValue.Fail("is not a reading (a text or number, or true/false for a status input)");
                        }
                        arConfig.mReadings.push_back(wRecord);
                    }
                }
                // Local I/O is complete at this point. The serial line below is never read for it,
                // so mLine keeps its initial values.
                return;
            }
            if (arRoot.Has("readings"))
            {
                throw ConfigError("'readings': unknown key for a Modbus product (give 'driver_plugin' for local I/O)");
            }
            ReadLine(arRoot["line"], arConfig);
            if (arRoot.Has("run"))
            {
                const Node wRun = arRoot["run"];
                wRun.ExpectObject({"cycles", "seconds"});
                if (wRun.Has("cycles"))
                {
                    arConfig.mCycles = static_cast<std::uint64_t>(wRun["cycles"].Integer(1, 1000000000));
                }
                if (wRun.Has("seconds"))
                {
                    const double wSeconds = wRun["seconds"].Number();
                    // Written as a negated comparison so that a NaN would be refused along with
                    // zero and negative numbers. The upper limit is 365 days.
                    if (!(wSeconds > 0.0) || wSeconds > 86400.0 * 365)
                    {
                        wRun["seconds"].Fail("is not a positive number of seconds");
                    }
                    arConfig.mSeconds = wSeconds;
                }
            }
        }
    } // namespace

    std::string Resolve(const std::string& arDirectory, const std::string& arPath)
    {
        // Only a leading slash makes a path absolute. With directory "conf", "map.txt" becomes
        // "conf/map.txt" while "/data/map.txt" is returned as it is.
        if (arPath.empty() || arPath[0] == '/' || arDirectory.empty())
        {
            return arPath;
        }
        return arDirectory + "/" + arPath;
    }

    // Works on a local configuration and moves it into arConfig only at the end, so a refusal
    // leaves the caller's object untouched and sets arError. The path is not opened here; it only
    // supplies the directory for relative file names.
    bool ParseConfig(const std::string& arText, const std::string& arPath, sHostConfig& arConfig, std::string& arError)
    {
        sHostConfig wConfig;
        wConfig.mPath = arPath;
        const size_t wSlash = arPath.find_last_of('/');
        // "conf/host.json" gives "conf" and a bare file name gives ".". For a file directly under
        // the root the slash itself is kept, because an empty directory would make Resolve treat
        // other paths as relative to the working directory.
        wConfig.mDirectory = wSlash == std::string::npos ? std::string(".") : arPath.substr(0, wSlash == 0 ? 1 : wSlash);
        // Runs before the parser sees the text, so a document refused for its nesting depth is
        // never parsed.
        if (!StandIn::CheckJsonDepth(arText, arError))
        {
            return false;
        }
        try
        {
            const Json wRoot = Json::parse(arText);
            Read(Node(wRoot, ""), wConfig);
        }
        catch (const Json::parse_error& arException)
        {
            arError = "not valid JSON: " + StandIn::Printable(arException.what(), 200);
            return false;
        }
        catch (const ConfigError& arException)
        {
            arError = arException.what();
            return false;
        }
        catch (const Json::exception& arException)
        {
            arError = StandIn::Printable(arException.what(), 200);
            return false;
        }
        // Applied after reading, when it is known that neither limit was given. A configuration
        // with only "seconds" keeps a cycle count of 0, so the default of 3 cycles does not cut
        // its run short.
        if (wConfig.mCycles == 0 && wConfig.mSeconds == 0.0)
        {
            wConfig.mCycles = 3;
        }
        arConfig = std::move(wConfig);
        return true;
    }

    bool LoadConfig(const std::string& arPath, sHostConfig& arConfig, std::string& arError)
    {
        // Failure to open is reported without the path, which the caller already has. An empty
        // file opens normally and is then refused in ParseConfig, since empty text is not a JSON
        // document.
        std::ifstream wFile(arPath);
        if (!wFile)
        {
            arError = "cannot be read";
            return false;
        }
        std::stringstream wText;
        wText << wFile.rdbuf();
        return ParseConfig(wText.str(), arPath, arConfig, arError);
    }

    // Three outcomes: false with arError for a bad line, true with arHasReading false for a line
    // to skip, and true with arHasReading true for a reading. arReading is written only in the
    // last case, so callers must test arHasReading before using it.
    bool ParseReadingLine(const std::string& arLine, sReading& arReading, bool& arHasReading, std::string& arError)
    {
        arHasReading = false;
        // Lines ending CR LF (written on another system) read as their LF form.
        const std::string wLine = !arLine.empty() && arLine.back() == '\r' ? arLine.substr(0, arLine.size() - 1) : arLine;
        std::istringstream wStream(wLine);
        std::string wInput;
        // The extraction fails on an empty line or one of blanks only; a comment is recognised by
        // its first non-blank character. Both count as success without a reading.
        if (!(wStream >> wInput) || wInput[0] == '#')
        {
            return true;
        }
        std::string wValue;
        // Takes the rest of the line after the blanks, so a value may contain spaces: "PULSE1 12
        // 34" gives "12 34". If nothing follows the input, wValue stays empty.
        std::getline(wStream >> std::ws, wValue);
        sReading wReading;
        // The size test matters: without it "12" would be taken as input 1. Longer words go to the
        // name lookup instead.
        if (wInput.size() == 1 && wInput[0] >= '1' && wInput[0] <= '8')
        {
            wReading.mInput = static_cast<ExtensionModule::eLocalIoType>(wInput[0] - '0');
        }
        else if (!InputFromText(wInput, wReading.mInput))
        {
            arError = "'" + StandIn::Printable(wInput) + "' is not an input (1..8 or a name such as PULSE1)";
            return false;
        }
        using ExtensionModule::eLocalIoType;
        if (wReading.mInput == eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1 ||
            wReading.mInput == eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2)
        {
            // Status inputs are checked here because they become a flag. The comparison is exact,
            // so a missing value, "TRUE" or a trailing space is refused; values for the other
            // inputs are passed on as text without a check.
            if (wValue != "true" && wValue != "false" && wValue != "1" && wValue != "0")
            {
                arError = "'" + StandIn::Printable(wValue) + "' is not a status reading (true, false, 1 or 0)";
                return false;
            }
            wReading.mIsFlag = true;
            wReading.mFlag = wValue == "true" || wValue == "1";
        }
        else
        {
            wReading.mText = wValue;
        }
        arReading = wReading;
        arHasReading = true;
        return true;
    }

    const char* FormatName(ConfigurationModule::eValueFormatType aFormat)
    {
        // The table is keyed by name, so finding a name by its format needs a scan. The returned
        // pointer refers to the static table and must not be freed.
        for (const auto& wFormat : Formats())
        {
            if (wFormat.second == aFormat)
            {
                return wFormat.first.c_str();
            }
        }
        return "UNKNOWN";
    }

    std::string UnitName(int aUnit)
    {
        auto wIt = Units().find(aUnit);
        // An unlisted number still gets a readable name, such as "unit250", so numeric units
        // accepted by ReadUnit can be printed.
        return wIt != Units().end() ? wIt->second : "unit" + std::to_string(aUnit);
    }

    const char* StatusName(int aStatus)
    {
        // Takes a plain int, so numbers outside 1..4 can arrive and come back as "UNKNOWN"; the
        // result is never null. All results are string literals and need no release.
        switch (aStatus)
        {
        case 1:
            return "VALID";
        case 2:
            return "NOT_AVAILABLE";
        case 3:
            return "TIMEOUT";
        case 4:
            return "ERROR";
        default:
            return "UNKNOWN";
        }
    }
} // namespace Host
