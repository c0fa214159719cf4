#pragma once

#include <string>

// The simulated machines: every board class, and every board version a
// machine can be started with ("<class>@<version>") that a board reads (its
// version text, or the straps the text sets).
inline constexpr const char* kMachineVariants[] = {
    "QB5101", "QB5102", "QB5102_2", "QB5102_2@2.2", "QB5103", "QB5104", "QB5104@5.0", "QB5105", "QB5106", "QB5107",
    "QB5108", "QB5109", "QB5110", "QB5110@0.1", "QB5111", "QB5112", "QB5112@0.2", "QB5113", "QB5113@0.1",
    "QB5114", "QB5115", "QB5115@0", "QB5116", "QB5117", "QB5118", "QB5119", "QB5119_7", "QB5120", "QB5120_1",
    "QB5121", "QB5121_1", "QB5121_1@1.0", "QB5121_1@1.2", "QB5121_2", "QB5122", "QB5122@1.0", "QB5122@2.0",
    "QB5122@3.0", "QB5122@5.0", "QB5122_2", "QB5123", "QB5123@2", "QB5123_2", "QB5123_2@1.0", "QB5124",
    "QB5124@1.0", "QB5124@3.0", "QB5124@4.0", "QB5124@5.0", "QB5124_1", "QB5125", "QB5126", "QB5126@0",
    "QB5126@-1", "QB5126@11", "QB5126@2.0", "QB5126@3.0", "QB5127", "QB5128", "QB5129", "QB5129_3", "QB5130",
    "QB5130@1.0", "QB5130_3", "QB5130_4", "QB5130_4@3.1", "QB5131", "QB5132", "QB5132@0", "QB5132@-1", "QB5133",
    "QB5133@2.0", "QB5134", "QB5135", "QB5136", "QB5137", "QB5138", "QB5138@1.0", "QB5138@2.0", "QB5138_1",
    "QB5139",
};

// A test name for a variant: "QB5122@5.0" as "QB5122_at_5_0", "-1" as "minus1".
inline std::string VariantTestName(const char* variant)
{
    std::string name;
    for (const char* c = variant; *c; ++c) {
        if (*c == '@') name += "_at_";
        else if (*c == '-') name += "minus";
        else name += *c == '.' ? '_' : *c;
    }
    return name;
}
