// The service registry and its locator, and the command menu's captions.
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"

#include "Platform/Rtl/IntErrors.h"
#include "Platform/Vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;

// A service that answers the menu caption interface with its own name as caption 0.
class TNamedCaptions : public IKyxMenuCaptionServices {
 public:
  explicit TNamedCaptions(QString Name) : FName(std::move(Name)) {}
  // The caller gets a void pointer, so it must already point at the interface that was asked for;
  // hence the cast before it is returned.
  void* QueryInterface(const char* Id) override {
    return ota::SameInterfaceId(Id, IKyxMenuCaptionServices::IID) ? static_cast<IKyxMenuCaptionServices*>(this) : nullptr;
  }
  std::int32_t GetMenuGroupCount() override { return 0; }
  QString GetMenuGroupCaption(std::int32_t) override { return FName; }

 private:
  QString FName;
};

// A service that answers no interface at all.
class TOther : public ota::IInterface {
 public:
  // Lets the tests put a service in the registry that a search has to pass over.
  void* QueryInterface(const char*) override { return nullptr; }
};

// Starts the menu captions and the registry for each test. Some tests shut one of them down
// themselves, so the shutdowns in TearDown must tolerate a second call.
class ToolServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
  }
  void TearDown() override {
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
  }
};

TEST_F(ToolServicesTest, TheFirstRegisteredServiceOfAnInterfaceWins) {
  ASSERT_NE(KyxToolServices(), nullptr);
  EXPECT_EQ(KyxToolServices()->parent(), &Application());
  // AddService answers the index of the new service. The one at 0 supports nothing, so the lookup
  // must go on to 1, and it stops there before reaching "second" at 2.
  EXPECT_EQ(KyxToolServices()->AddService(std::make_shared<TOther>()), 0);
  EXPECT_EQ(KyxToolServices()->AddService(std::make_shared<TNamedCaptions>(QStringLiteral("first"))), 1);
  EXPECT_EQ(KyxToolServices()->AddService(std::make_shared<TNamedCaptions>(QStringLiteral("second"))), 2);

  IKyxToolServices* Services = GetKyxToolServices();
  ASSERT_EQ(Services, static_cast<IKyxToolServices*>(KyxToolServices()));
  EXPECT_TRUE(Services->SupportsService(IKyxMenuCaptionServices::IID));
  const auto Captions = GetKyxService<IKyxMenuCaptionServices>();
  ASSERT_TRUE(Captions);
  EXPECT_EQ(Captions->GetMenuGroupCaption(0), QStringLiteral("first"));

  // An id nobody supports gives none.
  EXPECT_FALSE(Services->SupportsService(IKyxToolServices::IID));
  // Starts out non-null, so the null after the failed call shows that GetService clears the
  // result.
  std::shared_ptr<ota::IInterface> Found = std::make_shared<TOther>();
  EXPECT_FALSE(Services->GetService("{00000000-0000-0000-0000-000000000000}", Found));
  EXPECT_EQ(Found, nullptr);
  EXPECT_TRUE(Services->GetService(IKyxMenuCaptionServices::IID, Found));
  EXPECT_NE(Found, nullptr);
}

TEST_F(ToolServicesTest, TheRegistryReleasesItsServicesWhenItGoes) {
  auto Service = std::make_shared<TNamedCaptions>(QStringLiteral("x"));
  KyxToolServices()->AddService(Service);
  // One reference is the test's own and the other is the registry's; the shutdown gives back the
  // second.
  EXPECT_EQ(Service.use_count(), 2);
  KyxServicesShutDown();
  EXPECT_EQ(KyxToolServices(), nullptr);
  EXPECT_EQ(Service.use_count(), 1);
}

TEST_F(ToolServicesTest, AfterTheRegistryIsDeletedTheLocatorSearchesAgain) {
  // Asks once while the registry is alive, so that anything the locator remembers is out of date
  // after the shutdown.
  ASSERT_NE(GetKyxToolServices(), nullptr);
  KyxServicesShutDown();
  EXPECT_EQ(GetKyxToolServices(), nullptr) << "the stale registry is not answered";
  EXPECT_EQ(GetKyxService<IKyxMenuCaptionServices>(), nullptr);

  // A registry made later, by anyone owning it under the application, is found.
  QObject Unrelated(&Application());
  // The application now has another child made earlier, so the locator has to recognise the
  // registry and cannot just take the first child.
  auto* Later = new TKyxToolServices(&Application());
  EXPECT_EQ(GetKyxToolServices(), static_cast<IKyxToolServices*>(Later));
  // Deleting it also takes it out of the application's children, so the next search finds nothing.
  delete Later;
  EXPECT_EQ(GetKyxToolServices(), nullptr);
}

TEST_F(ToolServicesTest, TheMenuCaptions) {
  TKyxMenuCaptionServices Captions;
  EXPECT_EQ(Captions.GetMenuGroupCount(), 10);
  EXPECT_EQ(Captions.GetMenuGroupCaption(0), QStringLiteral("Kyx Commands"));
  EXPECT_EQ(Captions.GetMenuGroupCaption(5), QStringLiteral("Navigate and Move"));
  EXPECT_EQ(Captions.GetMenuGroupCaption(10), QStringLiteral("Text Tools"));
  EXPECT_THROW(Captions.GetMenuGroupCaption(-1), ERangeError);
  // Valid indexes run from 0 to 10; the neighbours on both sides, -1 and 11, raise instead of
  // giving an empty caption.
  EXPECT_THROW(Captions.GetMenuGroupCaption(11), ERangeError);
  EXPECT_EQ(Captions.QueryInterface(IKyxToolServices::IID), nullptr);

  // Registered, the captions are found through the locator.
  KyxToolServices()->AddService(std::make_shared<TKyxMenuCaptionServices>());
  EXPECT_EQ(GetKyxService<IKyxMenuCaptionServices>()->GetMenuGroupCaption(1), QStringLiteral("Quillion"));

  // The captions live in the shared root list and not in the object. Once that list is emptied,
  // even index 0 is out of range for a Captions object made earlier.
  KyxMenuServicesShutDown();
  EXPECT_TRUE(RootCaptions().isEmpty());
  EXPECT_THROW(Captions.GetMenuGroupCaption(0), ERangeError);
}

}  // namespace
