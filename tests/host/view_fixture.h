// Shared set-up of the view tests: an application of their own (no saved preferences) whose
// scene is the current one, and MEL run through the application.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Application.h"
#include "core/Messages.h"
#include "scene/Scene.h"

namespace view_test {

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Application::Options options;
    options.persistPrefs = false;
    app_ = std::make_unique<host::Application>(options);
  }

  void TearDown() override { app_.reset(); }

  // Runs MEL; fails the test when it fails.
  host::mel::Value run(const std::string& text) {
    host::mel::ExecuteOptions options;
    options.reportErrors = false;
    host::mel::ExecuteResult result = app_->execute(text, options);
    EXPECT_TRUE(result.ok) << text << "\n" << result.error;
    return result.value;
  }

  // Runs MEL that must fail; returns the error text.
  std::string fails(const std::string& text) {
    host::mel::ExecuteOptions options;
    options.reportErrors = false;
    host::mel::ExecuteResult result = app_->execute(text, options);
    EXPECT_FALSE(result.ok) << text;
    return result.error;
  }

  host::Scene& scene() { return app_->scene(); }
  host::Application& app() { return *app_; }

 private:
  std::unique_ptr<host::Application> app_;
};

}  // namespace view_test
