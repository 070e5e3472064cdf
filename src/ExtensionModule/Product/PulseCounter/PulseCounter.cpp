// The pulse-counter product.
#include "ExtensionModule/Product/PulseCounter/PulseCounter.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include "SystemReferentialModule/SystemUnitManagement.h"

namespace ExtensionModule
{
    namespace
    {
        // Fills the profile that the constructor passes to LocalIoProductBase: the log origin, the
        // two accepted input types, two behaviour switches and the message texts.
        // FieldbusDedicatedCallback reads the texts back through Profile().
        LocalIoProductBase::sProductProfile MakeProfile()
        {
            LocalIoProductBase::sProductProfile wProfile;
            // The mangled name of the pointer type, as LoggerManager expects at the start of an
            // origin. It names PulseCounter, not the FinalProduct type that is actually created.
            wProfile.mClassOrigin = typeid(PulseCounter*).name();
            wProfile.mAcceptedTypes[0] = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1;
            wProfile.mAcceptedTypes[1] = eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2;
            wProfile.mRefusesUnconfiguredService = true;
            wProfile.mRequestAddedLog = LocalIoProductBase::REQUEST_ADDED_NOT_LOGGED;
            // The pulse counter's texts end with a full stop; it logs no added request.
            LocalIoProductBase::sProductTexts& wrTexts = wProfile.mTexts;
            wrTexts.mpInvalidDriver = "Invalid driver provided.";
            wrTexts.mpMissingType = "Local I/O type setting is missing in pulse counter virtual product configuration.";
            wrTexts.mpIncompatibleType = "Local I/O type setting is incompatible with pulse counter.";
            wrTexts.mpRequestAlreadyExists = "Request already exists.";
            wrTexts.mpNotLocalIo = "Connected fieldbus driver is not LOCALIO.";
            wrTexts.mpTypeNotSet = "Local I/O type is not set.";
            wrTexts.mpServiceNotConfigured = "Additional service is not set.";
            wrTexts.mpNoDriver = "No connected fieldbus driver.";
            wrTexts.mpRequestFailed = "Request failed.";
            wrTexts.mpNoRequest = "No request exists.";
            wrTexts.mpUnknownService = "Unknown service.";
            wrTexts.mpContainerLeftToDriver = "Request not released by the driver: its container is left to the driver.";
            wrTexts.mpSettingNotAvailable = "Add request about setting is not available on PulseCounter";
            wrTexts.mpUnknownContainerType = "Unknown container type.";
            wrTexts.mpUnknownContainer = "Unknown container.";
            wrTexts.mpInvalidRawData = "Invalid raw data format.";
            return wProfile;
        }

        // Built during static initialisation when the plug-in is loaded, so it is ready before
        // RegisterExtension creates a product.
        const LocalIoProductBase::sProductProfile scProfile = MakeProfile();
    } // namespace

    // NaN stands for "not given yet" in the total and the offset, because 0 is a legitimate value
    // for both.
    PulseCounter::PulseCounter()
        : LocalIoProductBase(scProfile), mCurrentCounter(std::numeric_limits<double>::quiet_NaN()),
          mOffset(std::numeric_limits<double>::quiet_NaN()), mUnitId(SystemReferentialModule::SYSTEM_UNIT_NONE)
    {
    }

    // A fixed text, independent of the type the backend configured, which the base class would
    // return.
    std::string PulseCounter::GetProductType()
    {
        return "PULSECOUNTER";
    }

    // Sets the start value that readings are added to; until then FieldbusDedicatedCallback drops
    // them. A later call replaces the running total.
    bool PulseCounter::SetInitialValue(int aChannelId, int aServiceId, double aValue, bool aIsAvailable)
    {
        // Stored as given first: when aIsAvailable is false, or no service has been prepared yet,
        // this is the final total.
        mCurrentCounter = aValue;
        if (aIsAvailable)
        {
            // The backend holds the value in the system unit and with the offset applied: undo both.
            if (mUnitId != SystemReferentialModule::SYSTEM_UNIT_NONE)
            {
                // The unit comes before the offset because the offset is in the service's own
                // unit. If the conversion gives 1200 and the offset is 200, the total starts at
                // 1000.
                mCurrentCounter = SystemReferentialModule::SystemUnitManagement::ConvertFromSystemUnit(mUnitId, mCurrentCounter);
            }
            if (!std::isnan(mOffset))
            {
                mCurrentCounter = mCurrentCounter - mOffset;
            }
        }
        if (CoreModule::SystemData* wpData = GetSystemDataOfType(aChannelId, static_cast<std::uint16_t>(aServiceId)))
        {
            // Counterpart of WaitInitialValue in PrepareService; it is called even when the value
            // was marked as not available.
            wpData->NotifyInitialValueSet();
        }
        return true;
    }

    // Treats each reading as an increment: decodes it, scales it, adds it to the total and hands
    // the new total over in the same raw data.
    void PulseCounter::FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer)
    {
        // Without a start value a total means nothing: the reading is dropped.
        if (std::isnan(mCurrentCounter))
        {
            return;
        }
        // On null nothing is added, so a refused reading leaves the total as it was.
        LocalIoContainer* wpContainer = AcceptReading(apContainer);
        if (wpContainer == nullptr)
        {
            return;
        }
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        const CoreModule::RawData::UndecodedRawDataType wBytes = wrRawData.GetRawBytes();
        wrRawData.SetStatus(CoreModule::RAW_DATA_STATUS_VALID);
        // DecodeSigned32 needs exactly four bytes. Any other length is logged, and the total stays
        // unchanged with nothing handed over.
        if (wBytes.size() != 4)
        {
            LogReadingError(Profile().mTexts.mpInvalidRawData);
            return;
        }
        const std::int32_t wRawValue = DecodeSigned32(wBytes);
        // A raw 3 at resolution 0.5 adds 1.5, taking a total of 100 to 101.5. The raw value is
        // signed, so a negative one lowers the total.
        const double wValue = static_cast<double>(wRawValue) * wrRawData.GetResolution();
        // The total is updated before HandOver, so the pulses stay counted whatever becomes of the
        // delivery.
        mCurrentCounter = mCurrentCounter + wValue;
        // The value goes out without the offset, matching how mCurrentCounter is kept.
        wrRawData.SetValue(mCurrentCounter);
        HandOver(wrRawData, "service " + std::to_string(wpContainer->GetServiceId()));
    }

    // Stamps unit, offset and resolution on the raw data and keeps unit and offset for
    // SetInitialValue. An existing total survives a change of service settings and is carried into
    // the new unit.
    void PulseCounter::PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                      const ConfigurationModule::sServiceConfigType& arSettings, CoreModule::RawData& arRawData)
    {
        // Saved before mUnitId is overwritten below, since the conversion needs both the old and
        // the new unit.
        const std::uint16_t wPreviousUnit = mUnitId;
        arRawData.SetUnit(arSettings.mUnitId);
        arRawData.SetOffset(arSettings.mOffset);
        arRawData.SetResolution(arSettings.mResolution);
        mOffset = arSettings.mOffset;
        mUnitId = arSettings.mUnitId;
        // Without a start value there is no total to convert; the system datum is told to wait
        // until SetInitialValue supplies one.
        if (std::isnan(mCurrentCounter))
        {
            if (CoreModule::SystemData* wpData = GetSystemDataOfType(aChannelId, aServiceId))
            {
                wpData->WaitInitialValue();
            }
        }
        else if (wPreviousUnit != SystemReferentialModule::SYSTEM_UNIT_NONE && wPreviousUnit != mUnitId)
        {
            // A total without a unit before has nothing to convert from.
            mCurrentCounter = SystemReferentialModule::SystemUnitManagement::ConvertUnit(wPreviousUnit, mUnitId, mCurrentCounter);
        }
    }
} // namespace ExtensionModule
