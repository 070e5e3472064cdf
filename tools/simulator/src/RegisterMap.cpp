// Reading a register map from its JSON form.
#include "RegisterMap.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace StandIn
{
    namespace
    {
        using Json = nlohmann::json;

        // Used for the offending value in error messages; Excerpt's default limit keeps a huge
        // list or string from flooding the message.
        std::string Shown(const Json& arValue)
        {
            return Excerpt(arValue);
        }

        // How many leading bytes of arText fit aLimit without cutting a UTF-8 sequence.
        std::size_t CutAt(const std::string& arText, std::size_t aLimit)
        {
            if (arText.size() <= aLimit)
            {
                return arText.size();
            }
            // arText is longer than aLimit here, so arText[aLimit] exists. It is the first byte to
            // be dropped. While that byte is a UTF-8 continuation byte (10xxxxxx), the cut would
            // split a character, so it moves back. For the bytes 61 C3 A9 and aLimit 2, A9 is a
            // continuation byte and C3 is not, so the result is 1.
            std::size_t wAt = aLimit;
            while (wAt > 0 && (static_cast<unsigned char>(arText[wAt]) & 0xC0) == 0x80)
            {
                --wAt;
            }
            return wAt;
        }

        // Turns text into a quoted, escaped JSON string. The replace handler matters: with the
        // default handler dump() throws on invalid UTF-8, and building an error message would then
        // itself fail.
        std::string Quote(const std::string& arText)
        {
            return Json(arText).dump(-1, ' ', false, Json::error_handler_t::replace);
        }

        // Appends the value's JSON text to arOut until arOut holds more than aLimit bytes.
        void AppendExcerpt(const Json& arValue, std::string& arOut, std::size_t aLimit, int aDepth)
        {
            // The limit is a stop signal, not an exact length: arOut may end up longer than
            // aLimit, and Excerpt uses that overshoot to tell that text must be cut.
            if (arOut.size() > aLimit)
            {
                return;
            }
            // Bounds the recursion for values that did not pass through CheckJsonDepth. The
            // outermost value has depth 0.
            if (aDepth > gscMaxJsonDepth)
            {
                arOut += "...";
                return;
            }
            if (arValue.is_object() || arValue.is_array())
            {
                const bool wObject = arValue.is_object();
                arOut += wObject ? '{' : '[';
                bool wFirst = true;
                // Checking the size on each turn stops a long list early. With aLimit 3, [1,2,3]
                // gives "[1,2" and then the closing bracket; Excerpt cuts that to "[1," and adds
                // the dots, so the early bracket is not shown.
                for (auto wIt = arValue.begin(); wIt != arValue.end() && arOut.size() <= aLimit; ++wIt)
                {
                    arOut += wFirst ? "" : ",";
                    wFirst = false;
                    if (wObject)
                    {
                        // key() may be called on object iterators only; on an array iterator the
                        // library throws.
                        const std::string& wKey = wIt.key();
                        arOut += Quote(wKey.substr(0, CutAt(wKey, aLimit + 1))) + ":";
                    }
                    AppendExcerpt(*wIt, arOut, aLimit, aDepth + 1);
                }
                arOut += wObject ? '}' : ']';
            }
            else if (arValue.is_string())
            {
                const std::string& wText = arValue.get_ref<const std::string&>();
                // Cutting before quoting avoids escaping a huge string in full. With aLimit 10, a
                // text of 1000 ASCII letters is reduced to 11 bytes, 13 with its quotes, which
                // Excerpt still sees as over the limit.
                arOut += Quote(wText.substr(0, CutAt(wText, aLimit + 1)));
            }
            else
            {
                arOut += arValue.dump();
            }
        }

        // A number in aMin..aMax, or a "0x" hexadecimal text.
        bool ReadNumber(const Json& arValue, long long aMin, long long aMax, long long& arResult)
        {
            if (arValue.is_number_integer())
            {
                // Unsigned values above the long long range wrap to negative ones here, so the
                // lower bounds of 0 and 1 used by the callers reject them. Numbers written with a
                // fraction, such as 1.0, are not integers to the library and end in the last
                // branch.
                arResult = arValue.get<long long>();
            }
            else if (arValue.is_string())
            {
                const std::string wText = arValue.get<std::string>();
                // The size test comes first so that indexes 0 and 1 exist. The lengths 3 to 18
                // allow "0x" plus 1 to 16 digits: "0x1F" gives 31, while "0x", "1F" and "31" are
                // refused.
                if (wText.size() < 3 || wText.size() > 18 || wText[0] != '0' || (wText[1] != 'x' && wText[1] != 'X') ||
                    !ParseHexDigits(wText.substr(2), arResult))
                {
                    return false;
                }
            }
            else
            {
                return false;
            }
            // arResult is already written at this point, so a caller must not use it when the
            // result is false.
            return arResult >= aMin && arResult <= aMax;
        }

        bool ReadRegisterList(const Json& arRoot, const char* apKey, std::set<std::uint16_t>& arSet, std::string& arError)
        {
            if (!arRoot.contains(apKey))
            {
                // An absent key is not an error; the set stays as it was.
                return true;
            }
            const Json& wList = arRoot[apKey];
            if (!wList.is_array())
            {
                arError = std::string("'") + apKey + "': " + Shown(wList) + " is not a list of register addresses";
                return false;
            }
            for (size_t wIndex = 0; wIndex < wList.size(); ++wIndex)
            {
                long long wValue = 0;
                if (!ReadNumber(wList[wIndex], 0, 0xFFFF, wValue))
                {
                    arError = std::string("'") + apKey + "[" + std::to_string(wIndex) + "]': " + Shown(wList[wIndex]) +
                              " is not a register address 0..65535";
                    return false;
                }
                // The cast loses nothing because ReadNumber has limited the value to 0..0xFFFF. An
                // address listed twice is accepted and stored once.
                arSet.insert(static_cast<std::uint16_t>(wValue));
            }
            return true;
        }
    } // namespace

    // Scans the raw text for nesting before Json::parse builds anything from it. It does not
    // validate the JSON: an unmatched closing bracket passes here and is left for the parser to
    // reject.
    bool CheckJsonDepth(const std::string& arText, std::string& arError)
    {
        int wDepth = 0;
        bool wInString = false;
        for (std::size_t wAt = 0; wAt < arText.size(); ++wAt)
        {
            const char wChar = arText[wAt];
            if (wInString)
            {
                if (wChar == '\\')
                {
                    ++wAt;
                }
                else if (wChar == '"')
                {
                    wInString = false;
                }
            }
            else if (wChar == '"')
            {
                wInString = true;
            }
            else if (wChar == '[' || wChar == '{')
            {
                // Exactly gscMaxJsonDepth open levels are accepted; the next opening bracket
                // fails. The byte position in the message counts from 1.
                if (++wDepth > gscMaxJsonDepth)
                {
                    arError = "not valid JSON: lists and objects nest deeper than " + std::to_string(gscMaxJsonDepth) +
                              " levels at byte " + std::to_string(wAt + 1);
                    return false;
                }
            }
            else if (wChar == ']' || wChar == '}')
            {
                --wDepth;
            }
        }
        return true;
    }

    // Makes text fit for a one-line message by writing control bytes as escapes, a newline
    // becoming \x0A. aLimit counts bytes of arText, not of the result, which can be up to four
    // times as long, plus the dots.
    std::string Printable(const std::string& arText, std::size_t aLimit)
    {
        const std::size_t wKept = CutAt(arText, aLimit);
        std::string wResult;
        for (std::size_t wAt = 0; wAt < wKept; ++wAt)
        {
            const unsigned char wChar = static_cast<unsigned char>(arText[wAt]);
            if (wChar < 0x20 || wChar == 0x7F)
            {
                char wEscape[8];
                std::snprintf(wEscape, sizeof(wEscape), "\\x%02X", wChar);
                wResult += wEscape;
            }
            else
            {
                wResult += static_cast<char>(wChar);
            }
        }
        return wKept < arText.size() ? wResult + "..." : wResult;
    }

    // Gives the value's JSON text, shortened to at most aLimit bytes plus three dots. A text of
    // exactly aLimit bytes is returned whole.
    std::string Excerpt(const Json& arValue, std::size_t aLimit)
    {
        std::string wText;
        AppendExcerpt(arValue, wText, aLimit, 0);
        if (wText.size() <= aLimit)
        {
            return wText;
        }
        return wText.substr(0, CutAt(wText, aLimit)) + "...";
    }

    // Takes bare hexadecimal digits, without the "0x" that ReadNumber strips first. arValue
    // changes only on success.
    bool ParseHexDigits(const std::string& arDigits, long long& arValue)
    {
        // std::stoll alone would take leading space, a sign and a second "0x".
        if (arDigits.empty())
        {
            return false;
        }
        for (char wChar : arDigits)
        {
            if (!std::isxdigit(static_cast<unsigned char>(wChar)))
            {
                return false;
            }
        }
        size_t wUsed = 0;
        long long wValue = 0;
        try
        {
            // Digits alone can still be too large: 7FFFFFFFFFFFFFFF fits, but 8000000000000000
            // makes std::stoll throw std::out_of_range, which is reported as false.
            wValue = std::stoll(arDigits, &wUsed, 16);
        }
        catch (const std::exception&)
        {
            return false;
        }
        if (wUsed != arDigits.size())
        {
            return false;
        }
        arValue = wValue;
        return true;
    }

    // Checks and reads into a local map, so arMap keeps its old content on each failure return.
    // The first problem found ends the reading and is described in arError. All top-level keys are
    // optional; an absent one leaves the default of sRegisterMap.
    bool ParseRegisterMap(const std::string& arText, sRegisterMap& arMap, std::string& arError)
    {
        Json wRoot;
        if (!CheckJsonDepth(arText, arError))
        {
            return false;
        }
        try
        {
            wRoot = Json::parse(arText);
        }
        catch (const Json::parse_error& arException)
        {
            // The library's message can quote part of the input, hence the escaping and the length
            // cap.
            arError = "not valid JSON: " + Printable(arException.what(), 200);
            return false;
        }
        if (!wRoot.is_object())
        {
            arError = "the register map is not a JSON object";
            return false;
        }
        sRegisterMap wMap;
        for (const auto& wItem : wRoot.items())
        {
            // Refusing unknown keys makes a misspelling such as "slaves" an error instead of a
            // silently ignored setting. "comment" is accepted with any value and not read.
            if (wItem.key() != "slave" && wItem.key() != "blocks" && wItem.key() != "unanswered" && wItem.key() != "exceptions" &&
                wItem.key() != "comment")
            {
                arError = "'" + Printable(wItem.key()) + "': unknown key";
                return false;
            }
        }
        if (wRoot.contains("slave"))
        {
            long long wSlave = 0;
            if (!ReadNumber(wRoot["slave"], 1, 247, wSlave))
            {
                arError = "'slave': " + Shown(wRoot["slave"]) + " is not a slave address 1..247";
                return false;
            }
            wMap.mSlave = static_cast<int>(wSlave);
        }
        if (wRoot.contains("blocks"))
        {
            const Json& wBlocks = wRoot["blocks"];
            if (!wBlocks.is_array())
            {
                arError = "'blocks': " + Shown(wBlocks) + " is not a list";
                return false;
            }
            for (size_t wIndex = 0; wIndex < wBlocks.size(); ++wIndex)
            {
                const std::string wKey = "blocks[" + std::to_string(wIndex) + "]";
                const Json& wBlock = wBlocks[wIndex];
                long long wAddress = 0;
                // The order of the tests matters: wBlock is const, and reading a key with [] is
                // valid only on an object that holds that key. The message below repeats the same
                // guards for that reason.
                if (!wBlock.is_object() || !wBlock.contains("address") || !ReadNumber(wBlock["address"], 0, 0xFFFF, wAddress))
                {
                    arError = "'" + wKey + ".address': " +
                              (wBlock.is_object() && wBlock.contains("address") ? Shown(wBlock["address"]) : "missing") +
                              ", expected a register address 0..65535";
                    return false;
                }
                if (!wBlock.contains("registers") || !wBlock["registers"].is_array())
                {
                    arError = "'" + wKey +
                              ".registers': " + (wBlock.contains("registers") ? Shown(wBlock["registers"]) : "missing") +
                              ", expected a list of register values";
                    return false;
                }
                const Json& wRegisters = wBlock["registers"];
                // The sum is one past the last register, so 0x10000 itself is allowed: address
                // 65535 with one register passes, with two it fails. This keeps the 16-bit cast of
                // the register number below from wrapping round to 0.
                if (wAddress + static_cast<long long>(wRegisters.size()) > 0x10000)
                {
                    arError = "'" + wKey + "': the block runs past register 65535";
                    return false;
                }
                for (size_t wOffset = 0; wOffset < wRegisters.size(); ++wOffset)
                {
                    long long wValue = 0;
                    if (!ReadNumber(wRegisters[wOffset], 0, 0xFFFF, wValue))
                    {
                        arError = "'" + wKey + ".registers[" + std::to_string(wOffset) + "]': " + Shown(wRegisters[wOffset]) +
                                  " is not a register value 0..65535 or 0x0000..0xFFFF";
                        return false;
                    }
                    const auto wRegister = static_cast<std::uint16_t>(wAddress + static_cast<long long>(wOffset));
                    if (!wMap.mRegisters.emplace(wRegister, static_cast<std::uint16_t>(wValue)).second)
                    {
                        // Two blocks giving one register: which value the slave serves would depend on their order.
                        arError = "'" + wKey + ".registers[" + std::to_string(wOffset) + "]': register " +
                                  std::to_string(wRegister) + " is already given by an earlier block";
                        return false;
                    }
                }
            }
        }
        // The || stops at the first failing list, so its error text is not overwritten. The
        // addresses are not compared with the blocks or between the two lists, so one address may
        // appear in several places.
        if (!ReadRegisterList(wRoot, "unanswered", wMap.mUnanswered, arError) ||
            !ReadRegisterList(wRoot, "exceptions", wMap.mExceptions, arError))
        {
            return false;
        }
        arMap = std::move(wMap);
        return true;
    }

    // Reads the whole file and hands it to ParseRegisterMap. An empty file gives empty text, which
    // fails there as invalid JSON. On failure arMap is unchanged.
    bool LoadRegisterMap(const std::string& arPath, sRegisterMap& arMap, std::string& arError)
    {
        std::ifstream wFile(arPath);
        if (!wFile)
        {
            arError = "register map " + arPath + ": cannot be read";
            return false;
        }
        std::stringstream wText;
        wText << wFile.rdbuf();
        if (!ParseRegisterMap(wText.str(), arMap, arError))
        {
            // Puts the path before the parser's text, for example "register map a.json: 'slave':
            // 300 is not a slave address 1..247".
            arError = "register map " + arPath + ": " + arError;
            return false;
        }
        return true;
    }
} // namespace StandIn
