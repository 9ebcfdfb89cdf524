/*
 * Builds sprites from small XML layouts written in the tests and checks their parts, guides,
 * button faces and error messages. `component` wraps parts in an element, `build` parses the
 * document and asks UIDesigner for one component by name, and the fixture's provider supplies two
 * plain textures. Layouts name a texture without its "0000" ending, and the registration point is
 * stored under that short name. A broken layout must throw an error that names the place at fault,
 * whereas an unknown name asked for at the top gives an empty sprite.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "assets/AssetProvider.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/SlicedImage.h"
#include "ui/controll/SpriteButton.h"
#include "ui/design/UIDesigner.h"

using namespace rabbit;

namespace {

struct UIDesignerTest : ::testing::Test {
    platform::EventLoop loop{platform::EventLoop::ClockMode::Manual};
    AssetProvider provider;
    pugi::xml_document design;

    UIDesignerTest() {
        // PANEL is 100 by 40 with its registration point at the centre, (50, 20); the expected
        // pivots and slice grids below are worked out from these numbers. ICON gets no
        // registration point.
        provider.addTexture("PANEL0000", platform::Texture::fromColor(100, 40));
        provider.addPivot("PANEL", {50, 20});
        provider.addTexture("ICON0000", platform::Texture::fromColor(30, 30));
    }
    std::shared_ptr<DesignedSprite> build(const std::string& xml, const std::string& name = "COMPONENTS/A",
                                          std::optional<std::string> font = std::nullopt) {
        // load_string replaces the former tree, so a call sees only the components of its own
        // document. A parse failure is recorded with the XML, but the build still goes on.
        EXPECT_TRUE(design.load_string(xml.c_str())) << xml;
        return UIDesigner::getComponent(name, design, provider, font);
    }
    static std::string component(const std::string& name, const std::string& parts) {
        // Name and parts are inserted without escaping, so they must already be valid XML.
        return "<component name=\"" + name + "\">" + parts + "</component>";
    }
};

TEST_F(UIDesignerTest, PartsAreBuiltInDocumentOrderWithTheirNamesPlacesAndScales) {
    auto s = build("<d>" +
                   component("COMPONENTS/A",
                             "<image textureName=\"PANEL\" instanceName=\"bg\" x=\"10\" y=\"20\" scaleX=\"2\" scaleY=\"0.5\"/>"
                             "<unknown x=\"1\"/>"
                             "<text instanceName=\"label\" x=\"5\" y=\"6\" width=\"200\" height=\"40\" color=\"FF8000\" fontSize=\"28\"/>"
                             "<image textureName=\"ICON\" instanceName=\"\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>") +
                   "</d>");
    // Four elements give three children: the unknown one is skipped without an error, and ICON
    // therefore stands at index 2.
    ASSERT_EQ(s->numChildren(), 3);
    auto bg = std::dynamic_pointer_cast<platform::Image>(s->getChildAt(0));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->name(), "bg");
    EXPECT_DOUBLE_EQ(bg->x(), 10);
    EXPECT_DOUBLE_EQ(bg->y(), 20);
    EXPECT_DOUBLE_EQ(bg->scaleX(), 2);
    EXPECT_DOUBLE_EQ(bg->scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(bg->pivotX(), 50) << "the registration point the provider records";
    auto label = s->textField("label");
    // The layout carries no text, so the field starts with filler until a text is set.
    EXPECT_EQ(label->text(), "XXXXXXXX");
    // The attribute is read as hexadecimal digits without a prefix.
    EXPECT_EQ(label->format().color, 0xFF8000u);
    EXPECT_DOUBLE_EQ(label->format().size, 28);
    EXPECT_DOUBLE_EQ(label->fieldWidth(), 200);
    EXPECT_EQ(s->getChildAt(2)->name(), "") << "an empty instance name leaves the part unnamed";
}

TEST_F(UIDesignerTest, GuidesAreLookedUpByTheFirstNameAndNestedOnesOnlyThroughTheirSprite) {
    auto s = build("<d>" +
                   component("COMPONENTS/A",
                             "<guide instanceName=\"g\" x=\"1\" y=\"2\"/><guide instanceName=\"g\" x=\"3\" y=\"4\"/>"
                             "<area instanceName=\"area$contents\" x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>"
                             "<sprite componentPath=\"COMPONENTS/B\" instanceName=\"inner\" x=\"7\" y=\"8\" scaleX=\"1\" scaleY=\"1\"/>") +
                   component("COMPONENTS/B", "<guide instanceName=\"deep\" x=\"5\" y=\"5\"/>"
                                             "<text instanceName=\"t\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" color=\"FFFFFF\" fontSize=\"20\"/>") +
                   "</d>",
                   "COMPONENTS/A", std::string("RocknRollStd"));
    // Two guides share the name "g". The first in document order, at x = 1, is the one found.
    ASSERT_NE(s->getGuidePointByName("g"), nullptr);
    EXPECT_DOUBLE_EQ(s->getGuidePointByName("g")->x, 1);
    // The search does not go down into nested sprites; "deep" is found only by asking `inner`.
    EXPECT_EQ(s->getGuidePointByName("deep"), nullptr);
    auto inner = std::dynamic_pointer_cast<DesignedSprite>(s->part("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->getGuidePointByName("deep"), nullptr);
    EXPECT_DOUBLE_EQ(inner->x(), 7);
    EXPECT_NE(inner->textField("t")->format().font, "RocknRollStd") << "a nested text keeps the library's font";
    // The stored rectangle itself: a change reaches the guide.
    s->getGuideAreaByName("area$contents")->width = 99;
    EXPECT_DOUBLE_EQ(s->getGuideAreaByName("area$contents")->width, 99);
    EXPECT_EQ(s->getGuideAreaByName("none"), nullptr);
}

TEST_F(UIDesignerTest, ButtonsTakeAPictureOrTheImagesOfAnotherComponentAsTheirFace) {
    auto s = build("<d>" +
                   component("COMPONENTS/A",
                             "<button1 textureName=\"ICON\" instanceName=\"b1\" x=\"100\" y=\"200\" scaleX=\"1\" scaleY=\"1\"/>"
                             "<button0 componentPath=\"COMPONENTS/FACE\" instanceName=\"b0\" x=\"300\" y=\"400\" scaleX=\"1\" scaleY=\"1\"/>") +
                   component("COMPONENTS/FACE", "<image textureName=\"PANEL\" instanceName=\"base\" x=\"99\" y=\"99\" scaleX=\"3\" scaleY=\"3\"/>"
                                                "<guide instanceName=\"ignored\" x=\"0\" y=\"0\"/>"
                                                "<image textureName=\"ICON\" instanceName=\"label\" x=\"10\" y=\"5\" scaleX=\"2\" scaleY=\"2\"/>") +
                   "</d>");
    auto b1 = s->button("b1");
    // The layout's position goes to the button, and the face stays at the button's own origin.
    // Placing both would shift the picture twice.
    EXPECT_DOUBLE_EQ(b1->x(), 100);
    EXPECT_DOUBLE_EQ(b1->contents()->x(), 0);
    auto b0 = s->button("b0");
    auto face = std::dynamic_pointer_cast<platform::Sprite>(b0->contents());
    ASSERT_NE(face, nullptr);
    // Only the images of the other component become the face, so its guide is left out and two
    // children remain.
    ASSERT_EQ(face->numChildren(), 2);
    EXPECT_DOUBLE_EQ(face->getChildAt(0)->x(), 0) << "the base stands at the origin, unscaled";
    EXPECT_DOUBLE_EQ(face->getChildAt(0)->scaleX(), 1);
    // Only the first image loses its offset: the base goes from 99 to 0, while the label keeps its
    // 10. The scales, 3 and 2, are dropped for both.
    EXPECT_DOUBLE_EQ(face->getChildAt(1)->x(), 10);
    EXPECT_DOUBLE_EQ(face->getChildAt(1)->scaleX(), 1);
    EXPECT_EQ(face->getChildAt(1)->name(), "label");
    // A missing button throws, unlike a missing guide, which comes back as null.
    EXPECT_THROW(s->button("missing"), platform::Error);
}

// Slice edges are offsets from the registration point, so left -30 and right 30 mark the columns
// 50 - 30 = 20 to 50 + 30 = 80. At scale 2 the picture grows from 100 to 200 units, and the extra
// 100 go into the band between the edges while the borders keep their size. The pivot has to
// follow the part it lies in.
TEST_F(UIDesignerTest, ANineSliceKeepsItsRegistrationPointInTheBandItLiesIn) {
    struct Case {
        const char* what;
        const char* slice;
        double scaleX;
        // In the band 20 to 80 the point lies half way, and the stretched band is 160 wide, so the
        // pivot is 20 + 80 = 100. With the band 60 to 80 the point lies in the left border and
        // stays at 50. With the band 5 to 40 it lies in the right border and moves by the full 100
        // to 150.
        double pivotX;
    };
    // The texture is 100 × 40 with its registration point at (50, 20).
    const Case cases[] = {
        {"in the stretched band", "left=\"-30\" top=\"-10\" right=\"30\" bottom=\"10\"", 2, 100},
        {"left of the band", "left=\"10\" top=\"-10\" right=\"30\" bottom=\"10\"", 2, 50},
        {"right of the band", "left=\"-45\" top=\"-10\" right=\"-10\" bottom=\"10\"", 2, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = build("<d>" + component("COMPONENTS/A", std::string("<image textureName=\"PANEL\" instanceName=\"p\" x=\"5\" y=\"6\" scaleX=\"") +
                                                             std::to_string(c.scaleX) + "\" scaleY=\"1\"><sliceRect " + c.slice +
                                                             "/></image>") +
                       "</d>");
        auto p = std::dynamic_pointer_cast<platform::Scale9Image>(s->part("p"));
        ASSERT_NE(p, nullptr);
        // The size is the texture's times the scales: 100 * 2 and 40 * 1.
        EXPECT_DOUBLE_EQ(p->explicitWidth(), 200);
        EXPECT_DOUBLE_EQ(p->explicitHeight(), 40);
        EXPECT_DOUBLE_EQ(p->scaleX(), 1) << "the scales size the picture";
        EXPECT_DOUBLE_EQ(p->pivotX(), c.pivotX);
        // The vertical scale is 1, so nothing stretches and the point stays at 20.
        EXPECT_DOUBLE_EQ(p->pivotY(), 20);
        EXPECT_DOUBLE_EQ(p->x(), 5);
    }
    auto s = build("<d>" + component("COMPONENTS/A", "<image textureName=\"PANEL\" instanceName=\"p\" x=\"0\" y=\"0\" scaleX=\"2\" scaleY=\"1\">"
                                                     "<sliceRect left=\"-30\" top=\"-10\" right=\"30\" bottom=\"10\"/></image>") +
                   "</d>");
    auto p = std::dynamic_pointer_cast<platform::Scale9Image>(s->part("p"));
    // The grid is given in texture coordinates: x = 50 - 30, y = 20 - 10, and a size of 60 by 20
    // between the edges.
    EXPECT_EQ(p->scale9Grid(), platform::Rectangle(20, 10, 60, 20));
}

TEST_F(UIDesignerTest, ALayoutWithAMissingOrBadAttributeOrComponentFailsNamingIt) {
    struct Case {
        const char* parts;
        // Fragments that must each occur somewhere in the message; the rest of its wording is left
        // open.
        std::vector<std::string> named;
    };
    // Besides absent attributes the cases hold values that are no usable number, among them "nan",
    // which common number parsers accept. Of the two buttons, one points at a component that does
    // not exist and the other at one that exists but holds only a guide, so there is no picture
    // for its face.
    const Case cases[] = {
        {"<image textureName=\"ICON\" instanceName=\"pic\" x=\"1\" y=\"2\" scaleY=\"1\"/>", {"COMPONENTS/A", "pic", "scaleX"}},
        {"<guide instanceName=\"g\" x=\"abc\" y=\"2\"/>", {"COMPONENTS/A", "\"g\"", "x=\"abc\""}},
        {"<area instanceName=\"r\" x=\"1\" y=\"2\" width=\"nan\" height=\"4\"/>", {"r", "width"}},
        {"<text instanceName=\"t\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" color=\"red\" fontSize=\"3\"/>", {"t", "color"}},
        {"<button0 componentPath=\"COMPONENTS/NONE\" instanceName=\"b\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>",
         {"COMPONENTS/A", "COMPONENTS/NONE"}},
        {"<button0 componentPath=\"COMPONENTS/EMPTY\" instanceName=\"b\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>",
         {"COMPONENTS/EMPTY", "no image"}},
        {"<sprite componentPath=\"COMPONENTS/NONE\" instanceName=\"s\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>", {"COMPONENTS/NONE"}},
        {"<image textureName=\"PANEL\" instanceName=\"p\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"><sliceRect left=\"0\" top=\"0\" right=\"10\"/></image>",
         {"bottom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        try {
            // COMPONENTS/EMPTY is part of each document, though only one case refers to it.
            build("<d>" + component("COMPONENTS/A", c.parts) + component("COMPONENTS/EMPTY", "<guide instanceName=\"x\" x=\"0\" y=\"0\"/>") + "</d>");
            // Reached only if the layout was accepted. The failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << "built";
        } catch (const platform::Error& e) {
            for (const auto& n : c.named) EXPECT_NE(e.message().find(n), std::string::npos) << e.message();
        }
    }
}

TEST_F(UIDesignerTest, AComponentNestedInsideItselfOrTooDeepFailsNamingTheChain) {
    const std::string sprite = "<sprite componentPath=\"%\" instanceName=\"s\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>";
    auto nest = [&](const std::string& path) {
        // replace() changes the string in place, so it works on a copy and the template keeps its
        // "%" for the next call.
        std::string s = sprite;
        return s.replace(s.find('%'), 1, path);
    };
    std::string deep;
    // D0 holds D1, D1 holds D2 and so on down to the empty D200. No name repeats along the way, so
    // the check for cycles cannot stop this chain and only the depth limit can.
    for (int i = 0; i < 200; ++i) deep += component("COMPONENTS/D" + std::to_string(i), nest("COMPONENTS/D" + std::to_string(i + 1)));
    deep += component("COMPONENTS/D200", "");
    struct Case {
        std::string document, name;
        std::vector<std::string> named;
    };
    // The third case enters its loop from outside: C leads to A, A to B, and B back to A. The
    // chain in the message starts at C, the component asked for, and the error is pinned on B,
    // whose sprite closes the loop.
    const Case cases[] = {
        {component("COMPONENTS/A", nest("COMPONENTS/A")), "COMPONENTS/A", {"COMPONENTS/A -> COMPONENTS/A", "itself"}},
        {component("COMPONENTS/A", nest("COMPONENTS/B")) + component("COMPONENTS/B", nest("COMPONENTS/A")), "COMPONENTS/A",
         {"COMPONENTS/A -> COMPONENTS/B -> COMPONENTS/A"}},
        {component("COMPONENTS/C", nest("COMPONENTS/A")) + component("COMPONENTS/A", nest("COMPONENTS/B")) +
             component("COMPONENTS/B", nest("COMPONENTS/A")),
         "COMPONENTS/C", {"COMPONENTS/B: the sprite", "COMPONENTS/C -> COMPONENTS/A -> COMPONENTS/B -> COMPONENTS/A"}},
        {deep, "COMPONENTS/D0", {"COMPONENTS/D64", "deeper than 64"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            build("<d>" + c.document + "</d>", c.name);
            ADD_FAILURE() << "built";
        } catch (const platform::Error& e) {
            for (const auto& n : c.named) EXPECT_NE(e.message().find(n), std::string::npos) << e.message();
        }
    }
    // The same component twice side by side is no cycle.
    auto twice = build("<d>" + component("COMPONENTS/A", nest("COMPONENTS/B") + nest("COMPONENTS/B")) + component("COMPONENTS/B", "") + "</d>");
    // A repeat counts only along one path down from the root. Here both paths are A -> B, and
    // neither contains a name twice.
    EXPECT_EQ(twice->numChildren(), 2);
}

TEST_F(UIDesignerTest, AMissingComponentIsEmptyAndAMissingTextureShowsThePlaceholder) {
    // The name asked for is not in the document, which is no error at the top. A sprite or button
    // inside a layout that points at an absent component throws instead.
    auto none = build("<d>" + component("COMPONENTS/A", "") + "</d>", "COMPONENTS/NOTHERE");
    EXPECT_EQ(none->numChildren(), 0);
    auto s = build("<d>" + component("COMPONENTS/A", "<image textureName=\"GONE\" instanceName=\"p\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>") + "</d>");
    // The part still exists under its instance name, so code that looks it up keeps working; at
    // scale 1 its width is the placeholder's.
    EXPECT_DOUBLE_EQ(s->part("p")->width(), AssetProvider::PLACEHOLDER_SIZE);
}

TEST_F(UIDesignerTest, TheSpritesHelpersActOnTheNamedParts) {
    auto s = build("<d>" + component("COMPONENTS/A", "<text instanceName=\"t\" x=\"0\" y=\"0\" width=\"100\" height=\"30\" color=\"000000\" fontSize=\"20\"/>"
                                                     "<button1 textureName=\"ICON\" instanceName=\"b\" x=\"0\" y=\"0\" scaleX=\"1\" scaleY=\"1\"/>") +
                   "</d>");
    s->setText("t", "hello", false);
    EXPECT_EQ(s->textField("t")->text(), "hello");
    // build() was given no font here, yet the field uses this one once its text has been set.
    EXPECT_EQ(s->textField("t")->format().font, "RocknRollStd");
    s->setTextAlign("t", "right", "bottom");
    EXPECT_EQ(s->textField("t")->format().horizontalAlign, "right");
    s->enableHTMLText("t");
    EXPECT_TRUE(s->textField("t")->isHtmlText());
    int fired = 0;
    // With NO_SOUND the button is left without a sound id.
    s->addButtonEvent("b", [&](platform::Event&) { ++fired; }, &ButtonSoundSetting::NO_SOUND);
    EXPECT_FALSE(s->button("b")->soundId.has_value());
    // The event is sent straight to the button, so the handler is tested without a stage or a
    // touch.
    s->button("b")->dispatchEventWith(platform::DisplayEvents::TRIGGERED);
    EXPECT_EQ(fired, 1);
    s->hide("b");
    // Hiding leaves the part in the sprite, so it can still be found by name.
    EXPECT_FALSE(s->part("b")->visible());
    EXPECT_THROW(s->setText("b", "x"), platform::Error) << "a button is no text field";
}

}  // namespace
