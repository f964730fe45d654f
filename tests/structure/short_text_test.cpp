/*
 * Checks that TShortText<4> gives back exactly the bytes put in, for lengths on both sides of
 * four. One test reuses a single object across assignments; the other builds long texts from four
 * threads at once.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "structure/uShortText.h"

// Inline texts, long ones from the shared table: every text reads back as it was assigned.
TEST(ShortTextTest, EveryTextReadsBackAsAssigned)
{
    TShortText<4> name;
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(name, "");
    const std::string longName(300, 'L');
    // The explicit lengths keep the zero bytes: without the 3, the view of "a\0b" would end after
    // "a".
    for (std::string_view text :
         {std::string_view(" CA "), std::string_view("N"), std::string_view("a\0b", 3), std::string_view(""),
          std::string_view(), std::string_view("C1'A"), std::string_view("HO5''"), std::string_view(longName),
          std::string_view("x\0yzw", 5)}) {
        name = text;
        EXPECT_EQ(name.view(), text);
        EXPECT_EQ(name.size(), text.size());
        EXPECT_EQ(name.empty(), text.empty());
        EXPECT_EQ(name, std::string(text));
        const TShortText<4> copy = name;
        EXPECT_EQ(copy, name);
    }
    name = "SE  ";
    EXPECT_EQ(name, "SE  ");
    EXPECT_FALSE(name == "SE");  // trailing blanks count, as in the record's columns
    EXPECT_FALSE(name == TShortText<4>("SE   "));
    TShortText<4> longer = "ABCDE";
    longer = "AB";  // back to inline
    EXPECT_EQ(longer, "AB");
    std::ostringstream out;
    out << name << '|' << TShortText<4>("HO5''");
    EXPECT_EQ(out.str(), "SE  |HO5''");
}

TEST(ShortTextTest, LongTextsFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Threads 0 and 2 build the same 50 texts, such as "long7_0", ten times each,
                // while 1 and 3 share the "_1" set.
                const std::string text = "long" + std::to_string(i % 50) + "_" + std::to_string(t % 2);
                const TShortText<4> held(text);
                // A failure here returns from the lambda only, so the other threads run on.
                ASSERT_EQ(held, text);
            }
        });
    // Destroying a thread that is still joinable would call std::terminate.
    for (std::thread& thread : threads) thread.join();
}
