// The register map a simulated Modbus RTU slave serves, and its JSON file form.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace StandIn
{
    // File form:
    //   { "slave": 1,
    //     "blocks": [ { "address": 100, "registers": [4660, "0xFFFE"], "comment": "..." } ],
    //     "unanswered": [300],   registers whose reads get no reply at all
    //     "exceptions": [400] }  registers whose reads get exception 02 (illegal data address)
    // A register value is a number 0..65535 or a "0x" text. Reads that touch a register the
    // map does not define also get exception 02.
    struct sRegisterMap
    {
        int mSlave = 1;
        std::map<std::uint16_t, std::uint16_t> mRegisters;
        std::set<std::uint16_t> mUnanswered;
        std::set<std::uint16_t> mExceptions;
    };

    // The digits after a "0x" prefix (the caller decides which prefixes it takes): one or more
    // hexadecimal digits and nothing else (no space, sign or second prefix). Return value: false
    // when they are no such number or do not fit a long long. Shared with the host's configuration, which writes numbers the same
    // way.
    bool ParseHexDigits(const std::string& arDigits, long long& arValue);

    // One-line messages about JSON documents that may be hostile, shared with the host's
    // configuration: bounded in depth, in length and free of control bytes.
    constexpr int gscMaxJsonDepth = 64;
    // Return value: false, with a reason, when the document's text nests arrays and objects deeper
    // than gscMaxJsonDepth (checked before parsing: printing or walking it would recurse that deep).
    bool CheckJsonDepth(const std::string& arText, std::string& arError);
    // The text with control bytes escaped (\xNN), cut after at most aLimit bytes ("..." then).
    std::string Printable(const std::string& arText, std::size_t aLimit = 64);
    // The value's JSON text, cut after about aLimit bytes ("..." then) and built only that far.
    std::string Excerpt(const nlohmann::json& arValue, std::size_t aLimit = 64);

    // Return value: true when the text is a valid map; otherwise false with a one-line reason
    // naming the key and the value in arError.
    bool ParseRegisterMap(const std::string& arText, sRegisterMap& arMap, std::string& arError);
    // As ParseRegisterMap, from a file; the reason then starts with the file name.
    bool LoadRegisterMap(const std::string& arPath, sRegisterMap& arMap, std::string& arError);
} // namespace StandIn
