#pragma once

#include <string>

// Pages for the cost of a detection: an application's window holding a feed of about
// AElements elements beside a sign-in form nested ADepth containers deep. The form's boxes
// have the keys "login" and "password", its button "submit"; the window "window".
namespace kw::metro::test {

// The window, its content pane and the feed list, the nest, the form's pane and its four.
inline int DeepPageFixedElements(int ADepth) { return 3 + ADepth + 5; }

inline std::string DeepPageScenario(int ADepth, int AElements) {
  // Stories of ten elements each fill the page up to about AElements.
  const int stories = (AElements - DeepPageFixedElements(ADepth)) / 10;
  return R"({"processes": [{"id": 1, "image": "C:\\Program Files\\WindowsApps\\Northwind.News\\News.exe"}],
    "desktop": {"children": [{"id": "window", "type": "Window", "name": "News", "processId": 1,
      "className": "Windows.UI.Core.CoreWindow", "window": {"topmost": true, "canMaximize": false, "canMinimize": false},
      "children": [{"type": "Pane", "children": [
        {"type": "List", "children": [{"repeat": )" +
         std::to_string(stories) + R"(, "element": {"type": "ListItem", "children": [
          {"repeat": 9, "element": {"type": "Text", "name": "Paragraph"}}]}}]},
        {"nest": )" +
         std::to_string(ADepth) + R"(, "element": {"type": "Group"}, "children": [
          {"type": "Pane", "name": "Sign in", "children": [
            {"id": "login", "type": "Edit", "name": "Reader", "rect": [500, 300, 860, 330], "value": ""},
            {"id": "password", "type": "Edit", "name": "Password", "password": true, "rect": [500, 350, 860, 380], "value": ""},
            {"type": "Text", "name": "Forgot your password?"},
            {"id": "submit", "type": "Button", "name": "Sign in"}]}]}]}]}]}})";
}

}  // namespace kw::metro::test
