// The help both programs print: the usage line first and the description after it, as Linux
// programs print their help. For the CLI11 apps of the two command lines only.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace platform {

class UsageFirst : public CLI::Formatter {
public:
    std::string make_description(const CLI::App*) const override { return {}; }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        return CLI::Formatter::make_usage(app, name) + "\n" + app->get_description() + "\n";
    }
};

}  // namespace platform
