// Local-I/O products: classes, plug-in texts, binding to an input with InitializeCommunication and UpdateCommunication.
#include <gtest/gtest.h>

#include "LocalIoProductFixture.h"
#include "StandInObjects.h"

using namespace LocalIoProductTest;
using TestSupport::LogLines;

namespace
{
    using Lines = std::vector<std::string>;

    // Runs once per class row and ties the names the plug-in exports to the type its product
    // reports, so the plug-in text, the product and the row cannot drift apart unnoticed.
    TEST_P(EveryLocalIoProduct, PluginTextsAndProductTypeMatch)
    {
        TestSupport::PluginLoader& wrLoader = Plugin(mrClass.mPlugin);
        // Fatal on null, because the next checks call through the returned pointer.
        ASSERT_NE(wrLoader.Text("GetExtensionName"), nullptr);
        EXPECT_EQ(wrLoader.Text("GetExtensionName")(), mrClass.mProductType);
        EXPECT_EQ(wrLoader.Text("GetExtensionVersion")(), "0.1");
        EXPECT_EQ(wrLoader.Text("GetExtensionModuleVersion")(), "2.0.18");
        EXPECT_EQ(mpProduct->GetProductType(), mrClass.mProductType);
        // Nothing but the entry points is exported.
        EXPECT_EQ(wrLoader.Symbol("_ZN15ExtensionModule18LocalIoProductBaseD2Ev"), nullptr);
    }

    // The fixture connects the product to the driver but never calls InitializeCommunication, so
    // this is the state right after creation. Both calls must fail, each with its own text.
    TEST_P(EveryLocalIoProduct, NewProductIsUnboundAndHoldsNoRequest)
    {
        EXPECT_FALSE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_FALSE(mpProduct->RemoveFieldbusRequest(0, scServiceId));
        // The whole log is compared, so an additional line or a swapped order fails too.
        EXPECT_EQ(LogLines(), (Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mTypeNotSet),
                                     Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNoRequest)}));
        // The fake records a request before it decides on it. An empty list therefore proves that
        // the product refused by itself and did not pass on a driver's refusal.
        EXPECT_TRUE(mpDriver->Requests().empty());
    }

    // What InitializeCommunication is offered: the fixture's fake, an expired reference, or a live
    // fake that answers to another name.
    enum eDriverCase
    {
        DRIVER_LIVE,
        DRIVER_GONE,
        DRIVER_MODBUSRTU
    };

    // The two binding outcomes select the index into mAccepted that the later subscription must
    // show. The other three select which text of the class row has to be logged.
    enum eBindOutcome
    {
        BINDS_FIRST,
        BINDS_SECOND,
        INVALID_DRIVER,
        MISSING,
        INCOMPATIBLE
    };

    // One row of the binding table. mName becomes part of the test name, so it must be unique and
    // made of letters, digits and underscores.
    struct sBindCase
    {
        const char* mName;
        eDriverCase mDriver;
        const char* mAddress; // null: no "address"; "%1", "%2": the class's accepted kinds, "%X": another class's kind
        eBindOutcome mOutcome;
    };

    // Turns a pattern into address text for one class, so that one table serves classes with
    // different kinds. If the first accepted kind has the number N, "-%1" becomes "-N" and "%1abc"
    // becomes "Nabc". Text without a mark comes back unchanged.
    std::string Expand(const char* apPattern, const sProductClass& arClass)
    {
        std::string wText = apPattern;
        const std::pair<const char*, eLocalIoType> wMarks[] = {
            {"%1", arClass.mAccepted[0]}, {"%2", arClass.mAccepted[1]}, {"%X", arClass.mForeign}};
        // The inserted text is a plain number without a percent sign, so a later mark cannot match
        // inside an earlier replacement.
        for (const auto& wMark : wMarks)
        {
            const std::size_t wAt = wText.find(wMark.first);
            if (wAt != std::string::npos)
            {
                // Replaces the two characters of the mark, and only its first occurrence. A
                // pattern that repeats a mark would keep the second one.
                wText.replace(wAt, 2, std::to_string(static_cast<int>(wMark.second)));
            }
        }
        return wText;
    }

    // The rows pin down how the address is read: leading blanks and a plus sign are accepted,
    // letters after the number are ignored, and text with no leading number is incompatible rather
    // than missing. 4294967297 is 2^32 + 1, which would turn into 1 if it were cut to 32 bits, so
    // it shows that the range is checked before narrowing. InvalidDriverBeforeMissingAddress has
    // both faults at once and fixes the order of the checks.
    const sBindCase scBindCases[] = {
        {"FirstKind", DRIVER_LIVE, "%1", BINDS_FIRST},
        {"SecondKind", DRIVER_LIVE, "%2", BINDS_SECOND},
        {"LeadingBlanks", DRIVER_LIVE, "  \t%2", BINDS_SECOND},
        {"TrailingLetters", DRIVER_LIVE, "%1abc", BINDS_FIRST},
        {"PlusSign", DRIVER_LIVE, "+%2", BINDS_SECOND},
        {"DriverGone", DRIVER_GONE, "%1", INVALID_DRIVER},
        {"DriverNamedModbusRtu", DRIVER_MODBUSRTU, "%1", INVALID_DRIVER},
        {"InvalidDriverBeforeMissingAddress", DRIVER_GONE, nullptr, INVALID_DRIVER},
        {"NoAddress", DRIVER_LIVE, nullptr, MISSING},
        {"Zero", DRIVER_LIVE, "0", INCOMPATIBLE},
        {"Negative", DRIVER_LIVE, "-%1", INCOMPATIBLE},
        {"Empty", DRIVER_LIVE, "", INCOMPATIBLE},
        {"Blanks", DRIVER_LIVE, "   ", INCOMPATIBLE},
        {"NoDigits", DRIVER_LIVE, "abc", INCOMPATIBLE},
        {"LetterBeforeDigits", DRIVER_LIVE, "x%1", INCOMPATIBLE},
        {"AboveIntRange", DRIVER_LIVE, "4294967297", INCOMPATIBLE},
        {"FarAboveLongRange", DRIVER_LIVE, "99999999999999999999999", INCOMPATIBLE},
        {"OtherClassKind", DRIVER_LIVE, "%X", INCOMPATIBLE},
        {"UnknownKind", DRIVER_LIVE, "9", INCOMPATIBLE},
    };

    // The parameter is a pair of class and case, so this suite cannot reuse EveryLocalIoProduct,
    // whose parameter is the class alone. It shares the product setup through the second base,
    // which is not itself a gtest class.
    class LocalIoBinding : public ::testing::TestWithParam<std::tuple<sProductClass, sBindCase>>, public LocalIoProductFixture
    {
    protected:
        // The fixture keeps a reference to the class inside the parameter, which gtest holds for
        // longer than the test object lives.
        LocalIoBinding() : LocalIoProductFixture(std::get<0>(GetParam())) {}
        void SetUp() override { SetUpProduct(); }
    };

    // Checks a case in two steps: first the return value, the log and the driver calls of the
    // binding itself, then a subscription that reveals which kind was stored, if any.
    TEST_P(LocalIoBinding, InitializeCommunicationAcceptsOnlyTheClassKinds)
    {
        const sBindCase& wCase = std::get<1>(GetParam());
        std::weak_ptr<ExtensionModule::IFieldbusDriver> wpOffered = mpDriver;
        // Created in every case so that the name calls of both fakes can be added up below. It
        // also has to stay alive here, because the product is only offered a weak reference.
        std::shared_ptr<FakeLocalIoDriver> wpModbus = std::make_shared<FakeLocalIoDriver>("MODBUSRTU");
        if (wCase.mDriver == DRIVER_GONE)
        {
            // An empty weak pointer locks to null, just as one does whose driver has been
            // destroyed.
            wpOffered = std::weak_ptr<ExtensionModule::IFieldbusDriver>();
        }
        else if (wCase.mDriver == DRIVER_MODBUSRTU)
        {
            wpOffered = wpModbus;
        }
        ConfigurationModule::DictionnaryType wSettings;
        // Without an address the settings stay empty, which is the missing case. An empty string
        // still creates the entry and counts as incompatible.
        if (wCase.mAddress != nullptr)
        {
            wSettings = Address(Expand(wCase.mAddress, mrClass));
        }

        const bool wBinds = wCase.mOutcome == BINDS_FIRST || wCase.mOutcome == BINDS_SECOND;
        EXPECT_EQ(mpProduct->InitializeCommunication(wpOffered, wSettings), wBinds);
        Lines wExpected;
        if (wCase.mOutcome == INVALID_DRIVER)
        {
            wExpected.push_back(Line("E", mrClass, "InitializeCommunication", mrClass.mInitInvalidDriver));
        }
        else if (wCase.mOutcome == MISSING)
        {
            wExpected.push_back(Line("E", mrClass, "InitializeCommunication", mrClass.mInitMissing));
        }
        else if (wCase.mOutcome == INCOMPATIBLE)
        {
            wExpected.push_back(Line("E", mrClass, "InitializeCommunication", mrClass.mInitIncompatible));
        }
        // For a binding case wExpected is still empty, so a successful call has to be silent.
        EXPECT_EQ(LogLines(), wExpected);
        // Binding asks the driver for its name and nothing else.
        EXPECT_TRUE(mpDriver->Requests().empty());
        EXPECT_TRUE(mpDriver->Renewals().empty());
        // An upper bound and not an exact count, because with an expired driver there is nobody to
        // ask.
        EXPECT_LE(mpDriver->GetNameCalls() + wpModbus->GetNameCalls(), 1);

        // The kind shows in the subscription; a refusal left the product unbound.
        StandIn::ClearLog();
        // The fixture connected mpDriver whatever driver was offered above, so a failure here
        // comes from the missing kind and not from a missing connection.
        EXPECT_EQ(mpProduct->AddFieldbusRequest(0, scServiceId, Service()), wBinds);
        if (wBinds)
        {
            ASSERT_EQ(mpDriver->Requests().size(), 1u);
            EXPECT_EQ(mpDriver->Requests()[0].mType, mrClass.mAccepted[wCase.mOutcome == BINDS_FIRST ? 0 : 1]);
        }
        else
        {
            EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "AddFieldbusRequest", mrClass.mTypeNotSet)});
        }
    }

    // Combines 4 classes with 19 cases into 76 tests.
    INSTANTIATE_TEST_SUITE_P(Cases, LocalIoBinding,
                             ::testing::Combine(::testing::ValuesIn(ProductClasses()), ::testing::ValuesIn(scBindCases)),
                             [](const ::testing::TestParamInfo<LocalIoBinding::ParamType>& arInfo) {
                                 // Gives names such as PULSECOUNTER_FirstKind, which stay unique
                                 // because both parts are unique in their tables.
                                 return std::string(std::get<0>(arInfo.param).mProductType) + "_" +
                                        std::get<1>(arInfo.param).mName;
                             });

    // Binds the second kind on purpose: if a refused call reset the product to none or to the
    // first kind, the subscription at the end would show it.
    TEST_P(EveryLocalIoProduct, RefusedInitializeKeepsTheEarlierKind)
    {
        Bind(mrClass.mAccepted[1]);
        EXPECT_FALSE(mpProduct->InitializeCommunication(mpDriver, Address("0")));
        EXPECT_FALSE(mpProduct->InitializeCommunication(mpDriver, {}));
        // Fatal, since the next line takes the last recorded request and needs one to exist.
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_EQ(mpDriver->Requests().back().mType, mrClass.mAccepted[1]);
    }

    // Initializing again only changes the stored kind. The driver hears nothing, so the container
    // stays filed under the first kind, which is where Held looks.
    TEST_P(EveryLocalIoProduct, SecondInitializeRebindsWithoutMovingTheSubscription)
    {
        Subscribe();
        EXPECT_TRUE(mpProduct->InitializeCommunication(mpDriver, Address(mrClass.mAccepted[1])));
        EXPECT_TRUE(mpDriver->Renewals().empty());
        EXPECT_EQ(mpDriver->Requests().size(), 1u);
        EXPECT_NE(Held(), nullptr);
    }

    // True means that nothing had to change. Bind stored the same kind, so the update ends before
    // it reaches the driver.
    TEST_P(EveryLocalIoProduct, UpdateToTheStoredKindIsTrueAndCallsNoDriver)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        EXPECT_TRUE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[0])));
        EXPECT_TRUE(mpDriver->Renewals().empty());
        EXPECT_TRUE(LogLines().empty());
    }

    // False is no error here: the empty log tells this result apart from a refused update, which
    // also returns false but logs a text.
    TEST_P(EveryLocalIoProduct, UpdateToAnotherKindRenewsAtTheDriverAndReturnsFalse)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        EXPECT_EQ(mpDriver->Renewals(), (std::vector<std::pair<int, int>>{
                                            {static_cast<int>(mrClass.mAccepted[0]), static_cast<int>(mrClass.mAccepted[1])}}));
        EXPECT_TRUE(LogLines().empty());
        // The new kind is stored: the next subscription asks for it, and updating to it again is a no-op.
        EXPECT_TRUE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, Service()));
        EXPECT_EQ(mpDriver->Requests().back().mType, mrClass.mAccepted[1]);
        // Still the single renewal from the first update, so the repeated one did not reach the
        // driver.
        EXPECT_EQ(mpDriver->Renewals().size(), 1u);
    }

    // Replaces the connected driver with an expired one after binding. The first update has nobody
    // to renew at, yet the second returns true, which is only possible if the first stored the
    // kind.
    TEST_P(EveryLocalIoProduct, UpdateWithoutLiveDriverStoresTheKindAndReturnsFalse)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", std::weak_ptr<ExtensionModule::IFieldbusDriver>());
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        EXPECT_TRUE(LogLines().empty());
        EXPECT_TRUE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
    }

    // An unbound product reports 0 as its old kind. The fake has nothing filed, so it records the
    // renewal and moves no container.
    TEST_P(EveryLocalIoProduct, UpdateOfAnUnboundProductRenewsFromNone)
    {
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        EXPECT_EQ(mpDriver->Renewals(), (std::vector<std::pair<int, int>>{{0, static_cast<int>(mrClass.mAccepted[1])}}));
    }

    // The renewal goes to the connected driver, even though InitializeCommunication would refuse
    // one with this name. The name counter of the second fake shows that it was never asked.
    TEST_P(EveryLocalIoProduct, UpdateDoesNotCheckTheDriverName)
    {
        std::shared_ptr<FakeLocalIoDriver> wpModbus = std::make_shared<FakeLocalIoDriver>("MODBUSRTU");
        Bind(mrClass.mAccepted[0]);
        StandIn::ProductSide(*mpProduct).ConnectFieldbus("MODBUSRTU", wpModbus);
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[1])));
        EXPECT_EQ(wpModbus->Renewals().size(), 1u);
        EXPECT_EQ(wpModbus->GetNameCalls(), 0);
    }

    // One update without an address and three with an unusable one give four log lines in that
    // order. The last update, to the kind bound at the start, returns true and so proves that this
    // kind is still stored.
    TEST_P(EveryLocalIoProduct, RefusedUpdateLogsWithoutLeadInAndChangesNothing)
    {
        Bind(mrClass.mAccepted[0]);
        StandIn::ClearLog();
        EXPECT_FALSE(mpProduct->UpdateCommunication({}));
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address(mrClass.mForeign)));
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address("")));
        EXPECT_FALSE(mpProduct->UpdateCommunication(Address("0")));
        EXPECT_EQ(LogLines(), (Lines{Line("E", mrClass, "UpdateCommunication", mrClass.mUpdateMissing),
                                     Line("E", mrClass, "UpdateCommunication", mrClass.mUpdateIncompatible),
                                     Line("E", mrClass, "UpdateCommunication", mrClass.mUpdateIncompatible),
                                     Line("E", mrClass, "UpdateCommunication", mrClass.mUpdateIncompatible)}));
        EXPECT_TRUE(mpDriver->Renewals().empty());
        EXPECT_TRUE(mpProduct->UpdateCommunication(Address(mrClass.mAccepted[0])));
    }

    // The clone takes over the kind and the driver connection, but has to create a container of
    // its own. Otherwise, ending one product could end the other's subscription.
    TEST_P(EveryLocalIoProduct, CloneKeepsTheKindButNotTheSubscription)
    {
        Subscribe();
        std::unique_ptr<VirtualProduct> wpClone(mpProduct->Clone());
        ASSERT_NE(wpClone, nullptr);
        EXPECT_EQ(wpClone->GetProductType(), mrClass.mProductType);
        EXPECT_FALSE(wpClone->RemoveFieldbusRequest(0, scServiceId));
        EXPECT_EQ(LogLines(), Lines{Line("E", mrClass, "RemoveFieldbusRequest", mrClass.mNoRequest)});
        // Same kind: the driver refuses the clone's subscription, as the original holds that input.
        EXPECT_FALSE(wpClone->AddFieldbusRequest(0, scServiceId, Service()));
        // The fake records the refused request as well, hence two entries: the original's and the
        // clone's.
        ASSERT_EQ(mpDriver->Requests().size(), 2u);
        EXPECT_EQ(mpDriver->Requests()[1].mType, mrClass.mAccepted[0]);
        EXPECT_NE(mpDriver->Requests()[1].mpContainer, mpDriver->Requests()[0].mpContainer);
        wpClone.reset();
        // The original keeps its subscription.
        EXPECT_EQ(Held(), mpDriver->Requests()[0].mpContainer);
        // Still two: the clone's subscription was refused, so its destruction must not send an
        // unsubscription.
        EXPECT_EQ(mpDriver->Requests().size(), 2u);
    }

    // The one instantiation of the per-class fixture: it runs the EveryLocalIoProduct tests of every file here.
    INSTANTIATE_TEST_SUITE_P(Classes, EveryLocalIoProduct, ::testing::ValuesIn(ProductClasses()), ClassName);
} // namespace
