#pragma once

#include <QString>

// Layout and state rules of the splash screen.
namespace splash {

// What the splash shows for the session cell's value.
struct SessionView
{
    bool restoring = false;         // the cell is loading
    bool signedIn = false;          // a session with a token and an account
    bool showEntryButtons = false;  // a value is there and it is not signed in
};
SessionView viewFor(bool loading, bool hasValue, bool authenticated);

// "Sign In" pill: 78 % of the window width within 280..340.
double pillWidth(double windowWidth);

// Distances from the top of the window, for height h and scale s.
double brandTop(double h, double s);    // 0.44 h - 50 s
double statusTop(double h);             // 0.68 h: spinner, or the "Sign In" pill
double registerTop(double h, double s); // 0.68 h + 78 s
double footerTop(double h);             // 0.88 h

} // namespace splash
