// The preferences of the Firefox profiles the tests and the benchmark start
// (kit/check/tests/platforms/firefox.h, kit/check/harness/bidi.py): no first-run pages, WebGL
// on Mesa's software driver, which Firefox would otherwise refuse, and its
// timer at full precision.
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("webgl.force-enabled", true);
user_pref("privacy.reduceTimerPrecision", false);
