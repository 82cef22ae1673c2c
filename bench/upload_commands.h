#pragma once
// What the publish benchmarks hand to other uploaders: the fourteen pages of a publish and
// the test server's address (user "tester", password "secret", on loopback).

#include "config/languages.h"

#include <string>
#include <vector>

namespace mondeliar::bench {

// The pages a publish sends, in its order: calendar, current, January to December.
inline std::vector<std::string> PublishedPageNames()
{
    std::vector<std::string> names = {"calendar.html", "current.html"};
    for (int month = 1; month <= 12; ++month)
        names.push_back(EnglishMonthNames[month] + ".html");
    return names;
}

// curl's -T argument that stores every page of `folder` (ending in "/") over one control
// connection: "{folder/calendar.html,folder/current.html,...}".
inline std::string CurlPageList(const std::string& folder)
{
    std::string files;
    for (const std::string& name : PublishedPageNames())
        files += (files.empty() ? "" : ",") + folder + name;
    return "{" + files + "}";
}

// `remoteDir` (starting and ending with "/") on the test server at `port`, logged on.
inline std::string TestServerUrl(int port, const std::string& remoteDir)
{
    return "ftp://tester:secret@127.0.0.1:" + std::to_string(port) + remoteDir;
}

}  // namespace mondeliar::bench
