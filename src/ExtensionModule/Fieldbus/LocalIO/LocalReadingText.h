// Numbers read from local-input texts as std::stoi and std::stof read them, but always in the "C" locale.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <stdexcept>
#include <string>

#include <locale.h>

namespace ExtensionModule
{
    namespace LocalReadingText
    {
        // The "C" locale, made once and kept for the life of the process. The backend may set a locale with a
        // decimal comma for its own texts; the controller still reports "23.45", so the readings must not follow it.
        inline locale_t CLocale()
        {
            static const locale_t scCLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
            if (scCLocale == static_cast<locale_t>(0))
            {
                throw std::runtime_error("no C locale");
            }
            return scCLocale;
        }

        // Clears errno for one C library call and puts the caller's value back unless the call set one.
        class ErrnoScope
        {
        public:
            ErrnoScope() : mSaved(errno) { errno = 0; }
            ~ErrnoScope()
            {
                if (errno == 0)
                {
                    errno = mSaved;
                }
            }
            ErrnoScope(const ErrnoScope&) = delete;
            ErrnoScope& operator=(const ErrnoScope&) = delete;

        private:
            int mSaved;
        };

        // std::stoi(arText) with base 10: leading white space, an optional sign, the digits; the rest is ignored.
        // Errors: std::invalid_argument("stoi") when no number starts the text, std::out_of_range("stoi")
        // beyond the int range (the texts std::stoi gives, so the logs read as they always have).
        inline int ReadInt(const std::string& arText)
        {
            const locale_t wLocale = CLocale();
            const ErrnoScope wErrno;
            const char* wpBegin = arText.c_str();
            char* wpEnd = nullptr;
            const long wValue = strtol_l(wpBegin, &wpEnd, 10, wLocale);
            if (wpEnd == wpBegin)
            {
                throw std::invalid_argument("stoi");
            }
            if (errno == ERANGE || wValue < static_cast<long>(INT_MIN) || wValue > static_cast<long>(INT_MAX))
            {
                throw std::out_of_range("stoi");
            }
            return static_cast<int>(wValue);
        }

        // std::stof(arText): leading white space, an optional sign, a decimal or hexadecimal floating number with
        // "." as the point, or infinity or NaN in words; the rest is ignored.
        // Errors: std::invalid_argument("stof") when no number starts the text, std::out_of_range("stof") when
        // the C library reports the value beyond the single-precision range.
        inline float ReadFloat(const std::string& arText)
        {
            const locale_t wLocale = CLocale();
            const ErrnoScope wErrno;
            const char* wpBegin = arText.c_str();
            char* wpEnd = nullptr;
            const float wValue = strtof_l(wpBegin, &wpEnd, wLocale);
            if (wpEnd == wpBegin)
            {
                throw std::invalid_argument("stof");
            }
            if (errno == ERANGE)
            {
                throw std::out_of_range("stof");
            }
            return wValue;
        }
    } // namespace LocalReadingText
} // namespace ExtensionModule
