// The error box keeps its promises (BoxTextCheck.h) for every code point and every surrogate:
// alone, between digits, between two stand-ins, and after a right-to-left letter. The fuzz target
// and its replay take the conversion's throw; the walk makes the error itself.
#include "tests/fuzz/BoxTextCheck.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

namespace
{

using boxcheck::textOf;

class BoxText : public testing::Test
{
  protected:
    static void SetUpTestSuite() { model_ = std::make_unique<boxcheck::BoxModel>(); }
    static void TearDownTestSuite() { model_.reset(); }

    // Checks the box for before, each code point, then after; fails at the first that breaks a
    // promise, naming it.
    static void walk(const QString &before, const QString &after)
    {
        ASSERT_EQ(model_->tableFault(), "");
        for (char32_t u = 0; u <= 0x10ffff; ++u) {
            const std::string broken = model_->checkError(before + textOf(u) + after);
            ASSERT_EQ(broken, "") << "U+" << std::hex << std::uppercase << unsigned(u) << " in '"
                                  << before.toStdString() << "' ... '" << after.toStdString()
                                  << "'";
        }
    }

    static std::unique_ptr<boxcheck::BoxModel> model_;
};

std::unique_ptr<boxcheck::BoxModel> BoxText::model_;

TEST_F(BoxText, EveryCodePointAlone)
{
    walk({}, {});
}

TEST_F(BoxText, EveryCodePointBetweenDigits)
{
    walk(QStringLiteral("1"), QStringLiteral("2"));
}

TEST_F(BoxText, EveryCodePointBetweenStandIns)
{
    walk(QString(QChar(u'\0')), QStringLiteral("\u200b"));
}

TEST_F(BoxText, EveryCodePointAfterHebrew)
{
    walk(QStringLiteral("\u05d0"), {});
}

} // namespace
