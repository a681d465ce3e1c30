#include "metro/AnalyzerCases.h"

namespace kw::metro::test {

namespace {

const std::u16string MailExe = u"C:\\Program Files\\WindowsApps\\Contoso.Mail_1.0.0.0_x64__8wekyb3d8bbwe\\Mail.exe";

}  // namespace

const std::vector<TAnalyzerCase>& AnalyzerCases() {
  static const std::vector<TAnalyzerCase> cases = {
      {"plain-sign-in.json", "password", "window", "password", "login", u"Contoso Mail", MailExe,
       {u"FindPasswordElement >>>", u"..Len = 1", u"Result: [Password] (42.6)", u" --- not isWebAccount --- ",
        u"PID: 4242", u"SelectedItems Count: 1", u"Login: [Email address] (ID:42.5)"}},
      {"plain-sign-in.json", "login", "window", "password", "login", u"Contoso Mail", MailExe, {}},
      {"plain-sign-in.json", "submit", "window", "password", "login", u"Contoso Mail", MailExe, {}},
      // The taskbar is no window: no root.
      {"plain-sign-in.json", "search", "", "", "", u"", u"", {u"RootControl - Element = nil", u"not GetFormInfo "}},
      {"two-password-boxes.json", "signup-email", "", "", "", u"", u"",
       {u"..Len = 2", u"..Password control count > 1 !!!!!!!! | 2", u"APasswordControl = nil"}},
      // A disabled password box is not seen.
      {"two-password-boxes.json", "bank-user", "bank", "bank-password", "bank-user", u"Fabrikam Bank",
       u"C:\\Program Files\\WindowsApps\\Fabrikam.Bank\\Bank.exe", {u"..Len = 1"}},
      {"web-content.json", "ie-password", "ie-server", "ie-password", "ie-login", u"Contoso - Sign in",
       u"https://login.contoso.example/",
       {u" --------- isInternetExplorerServer --------------", u"GetLegacyIAccessibleValue: True",
        u"GetLegacyIAccessibleValue: True, https://login.contoso.example/"}},
      // Without the engine's address there is no Link: the page's own text never stands in.
      {"web-content.json", "ie2-login", "", "", "", u"", u"",
       {u"GetLegacyIAccessibleValue: True", u"GetLegacyIAccessibleValue: False, ", u"Name: [Intranet], Link: []",
        u"not GetFormInfo "}},
      {"web-content.json", "fx-login", "fx-document", "fx-password", "fx-login", u"Fabrikam - Sign in",
       u"https://fabrikam.example/login", {u" --------- is Mozilla --------------"}},
      // A document without a value: the main process knows "????" as no address.
      {"web-content.json", "fx2-password", "fx2-document", "fx2-password", "fx2-login", u"Router setup", u"????",
       {u" --------- is Mozilla --------------"}},
      {"web-content.json", "fx3-password", "", "", "", u"", u"", {u"RootControl:  - Element = nil"}},
      {"large-page.json", "password", "window", "password", "login", u"Northwind News",
       u"C:\\Program Files\\WindowsApps\\Northwind.News\\News.exe", {u"SelectedItems Count: 1"}},
      {"login-by-position.json", "password", "window", "password", "account", u"Tailspin Travel",
       u"C:\\Program Files\\WindowsApps\\Tailspin.Travel\\Travel.exe",
       {u"SelectedItems Count: 4", u" --- UpControl - ElementInfo: ID: 42.6, Name: [Account]",
        u" --- LeftControl - Element = nil", u" --- BottomControl - ElementInfo: ID: 42.9, Name: [Voucher]",
        u" --- RightControl - ElementInfo: ID: 42.8, Name: [Reminder]"}},
      {"login-by-keyword.json", "password", "window", "password", "player", u"Wingtip Games",
       u"C:\\Program Files\\WindowsApps\\Wingtip.Games\\Games.exe",
       {u"SelectedItems Count: 2", u" --- UpControl - Element = nil", u" --- RightControl - Element = nil"}},
      {"split-containers.json", "password", "window", "password", "login", u"Litware Notes",
       u"C:\\Program Files\\WindowsApps\\Litware.Notes\\Notes.exe",
       {u"ParentControl:  - ElementInfo: ID: 42.6, Name: [Box]", u"Login = nil",
        u"ParentControl:  - ElementInfo: ID: 42.5, Name: [Secret]", u"Login = nil",
        u"ParentControl:  - ElementInfo: ID: 42.2, Name: [Litware Notes]", u"Login: [Account] (ID:42.4)"}},
      // The search ends at the window: the other application's box is never reached.
      {"no-login-box.json", "vault-pin", "", "", "", u"", u"",
       {u"ParentControl:  - ElementInfo: ID: 42.3, Name: [Unlock]", u"Login = nil",
        u"ParentControl:  - ElementInfo: ID: 42.2, Name: [Adatum Vault]", u"Login = nil",
        u"MetroAnalyzator.Analyze END <<<"}},
      // Another process's content inside the window never gets the window's credentials.
      {"other-processes.json", "plugin-login", "", "", "", u"", u"",
       {u"Password control of process 7301 is not in the form's process 7300", u"not GetFormInfo "}},
      {"other-processes.json", "shop-password", "shop", "shop-password", "shop-login", u"Adatum Shop",
       u"C:\\Program Files\\WindowsApps\\Adatum.Shop\\Shop.exe", {u"SelectedItems Count: 1"}},
      {"process-unknown.json", "closed-password", "", "", "", u"", u"", {u"hProcess: 0", u"not GetFormInfo "}},
      {"process-unknown.json", "denied-password", "", "", "", u"", u"",
       {u"EXCEPTION !!!: Access is denied", u"not GetFormInfo "}},
      {"process-unknown.json", "anonymous-login", "anonymous", "anonymous-password", "anonymous-login",
       u"Fourth Coffee Rewards", u"C:\\Program Files\\WindowsApps\\Fourth.Coffee\\Loyalty.exe",
       {u"RootControl - ElementInfo: ID: , Name: [Fourth Coffee Rewards]"}},
  };
  return cases;
}

}  // namespace kw::metro::test
