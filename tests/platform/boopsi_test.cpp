#include <vector>

#include "intuition_fixture.h"
#include "platform/boopsi.h"

namespace {

// Attributes of the test's own classes.
constexpr Tag kColour = TAG_USER + 1;
constexpr Tag kFailImage = TAG_USER + 2;  // the image refuses to be made

// A private image: a colour of its own and a record of what it was asked to draw.
struct PictureData {
    IPTR colour;
    std::vector<ULONG> *drawn;  // states of IM_DRAW
};

IPTR pictureDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
        if (made == nullptr) return 0;
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        auto *data = static_cast<PictureData *>(INST_DATA(cl, made));
        data->colour = GetTagData(kColour, 0, tags);
        data->drawn = reinterpret_cast<std::vector<ULONG> *>(cl->cl_UserData);
        if (GetTagData(kFailImage, 0, tags) != 0) {
            BoopsiMsg dispose{OM_DISPOSE};
            (void)CoerceMethodA(cl, made, &dispose);
            return 0;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET: {
        const IPTR result = DoSuperMethodA(cl, object, msg);
        if (TagItem *item = FindTagItem(kColour, reinterpret_cast<opSet *>(msg)->ops_AttrList)) {
            static_cast<PictureData *>(INST_DATA(cl, object))->colour = item->ti_Data;
            return 1;
        }
        return result;
    }
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID != kColour) return DoSuperMethodA(cl, object, msg);
        *get->opg_Storage = static_cast<PictureData *>(INST_DATA(cl, object))->colour;
        return 1;
    }
    case IM_DRAW: {
        auto *data = static_cast<PictureData *>(INST_DATA(cl, object));
        if (data->drawn != nullptr) data->drawn->push_back(reinterpret_cast<impDraw *>(msg)->imp_State);
        return 1;
    }
    default: return DoSuperMethodA(cl, object, msg);
    }
}

// A private button that makes its own image, sized like the gadget, and owns it.
struct KnobData {
    Object *image;
};

IPTR knobDispatch(Class *cl, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Object *>(DoSuperMethodA(cl, object, msg));
        if (made == nullptr) return 0;
        const TagItem *tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        const TagItem imageTags[] = {{IA_Width, GetTagData(GA_Width, 0, tags)},
                                     {IA_Height, GetTagData(GA_Height, 0, tags)},
                                     {kColour, GetTagData(kColour, 0, tags)},
                                     {kFailImage, GetTagData(kFailImage, 0, tags)},
                                     {TAG_DONE, 0}};
        auto *imageClass = reinterpret_cast<Class *>(cl->cl_UserData);
        Object *image = NewObjectA(imageClass, nullptr, imageTags);
        if (image == nullptr) {
            BoopsiMsg dispose{OM_DISPOSE};
            (void)CoerceMethodA(cl, made, &dispose);
            return 0;
        }
        static_cast<KnobData *>(INST_DATA(cl, made))->image = image;
        const TagItem set[] = {{GA_Image, reinterpret_cast<IPTR>(image)}, {TAG_DONE, 0}};
        (void)SetAttrsA(made, set);
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        DisposeObject(static_cast<KnobData *>(INST_DATA(cl, object))->image);
        return DoSuperMethodA(cl, object, msg);
    default: return DoSuperMethodA(cl, object, msg);
    }
}

class Boopsi : public HeadlessIntuition {
protected:
    void SetUp() override {
        HeadlessIntuition::SetUp();
        pictureClass = MakeClass(nullptr, "imageclass", nullptr, sizeof(PictureData), 0);
        ASSERT_NE(pictureClass, nullptr);
        pictureClass->cl_Dispatcher.h_Entry = pictureDispatch;
        pictureClass->cl_UserData = reinterpret_cast<IPTR>(&drawn);
        knobClass = MakeClass(nullptr, "buttongclass", nullptr, sizeof(KnobData), 0);
        ASSERT_NE(knobClass, nullptr);
        knobClass->cl_Dispatcher.h_Entry = knobDispatch;
        knobClass->cl_UserData = reinterpret_cast<IPTR>(pictureClass);
    }
    void TearDown() override {
        // Both classes are empty again by now, or objects leaked.
        EXPECT_TRUE(FreeClass(knobClass));
        EXPECT_TRUE(FreeClass(pictureClass));
        HeadlessIntuition::TearDown();
    }

    static IPTR get(Object *object, ULONG attr) {
        IPTR value = 0xDEAD;
        EXPECT_NE(GetAttr(attr, object, &value), 0u) << std::hex << attr;
        return value;
    }

    Class *pictureClass = nullptr;
    Class *knobClass = nullptr;
    std::vector<ULONG> drawn;
};

TEST_F(Boopsi, ImageSubclassKeepsItsOwnAndItsSuperclassData) {
    const TagItem tags[] = {{IA_Left, static_cast<IPTR>(-3)}, {IA_Top, 4},    {IA_Width, 26},
                            {IA_Height, 20},                  {kColour, 0x00FF8000}, {TAG_DONE, 0}};
    Object *picture = NewObjectA(pictureClass, nullptr, tags);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(OCLASS(picture), pictureClass);
    EXPECT_EQ(pictureClass->cl_ObjectCount, 1u);

    // The object is an Image; the subclass's data lies beyond it, aligned.
    const auto *image = reinterpret_cast<Image *>(picture);
    EXPECT_EQ(image->Depth, CUSTOMIMAGEDEPTH);
    EXPECT_EQ(image->LeftEdge, -3);
    EXPECT_EQ(image->Width, 26);
    auto *data = static_cast<UBYTE *>(INST_DATA(pictureClass, picture));
    EXPECT_GE(data, reinterpret_cast<UBYTE *>(picture) + sizeof(Image));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % alignof(std::max_align_t), 0u);

    EXPECT_EQ(static_cast<LONG>(get(picture, IA_Left)), -3);
    EXPECT_EQ(get(picture, IA_Height), 20u);
    EXPECT_EQ(get(picture, kColour), 0x00FF8000u);
    IPTR unknown = 0;
    EXPECT_EQ(GetAttr(GA_ID, picture, &unknown), 0u);

    const TagItem set[] = {{kColour, 0x123456}, {IA_Width, 30}, {TAG_DONE, 0}};
    EXPECT_NE(SetAttrsA(picture, set), 0u);
    EXPECT_EQ(get(picture, kColour), 0x123456u);
    EXPECT_EQ(get(picture, IA_Width), 30u);

    // Coerced to the superclass, the subclass's own attribute is not known.
    opGet getColour{OM_GET, kColour, &unknown};
    EXPECT_EQ(CoerceMethodA(pictureClass->cl_Super, picture, reinterpret_cast<Msg>(&getColour)), 0u);
    EXPECT_EQ(DoMethodA(picture, reinterpret_cast<Msg>(&getColour)), 1u);

    // The default hit test is the image's box.
    struct Hit {
        WORD x, y;
        IPTR hit;
    };
    for (const Hit &c : {Hit{0, 0, 1}, Hit{29, 19, 1}, Hit{30, 5, 0}, Hit{5, 20, 0}, Hit{-1, 5, 0}}) {
        impHitTest test{IM_HITTEST, {c.x, c.y}, {0, 0}};
        EXPECT_EQ(DoMethodA(picture, reinterpret_cast<Msg>(&test)), c.hit) << c.x << "," << c.y;
    }

    EXPECT_FALSE(FreeClass(pictureClass));  // an object of it is alive
    DisposeObject(picture);
    EXPECT_EQ(pictureClass->cl_ObjectCount, 0u);
}

TEST_F(Boopsi, ButtonSubclassOwnsItsImageAndDrawsItPressedOrNot) {
    int userData = 0;
    Gadget first{};
    const TagItem tags[] = {{GA_ID, 42},
                            {GA_Left, 10},
                            {GA_Top, 12},
                            {GA_Width, 32},
                            {GA_Height, 30},
                            {GA_UserData, reinterpret_cast<IPTR>(&userData)},
                            {GA_RelVerify, TRUE},
                            {GA_Previous, reinterpret_cast<IPTR>(&first)},
                            {kColour, 7},
                            {TAG_DONE, 0}};
    Object *knob = NewObjectA(knobClass, nullptr, tags);
    ASSERT_NE(knob, nullptr);
    auto *gadget = reinterpret_cast<Gadget *>(knob);
    EXPECT_EQ(first.NextGadget, gadget);
    EXPECT_EQ(gadget->GadgetID, 42);
    EXPECT_EQ(gadget->GadgetType, GTYP_CUSTOMGADGET);
    EXPECT_EQ(gadget->Activation & GACT_RELVERIFY, GACT_RELVERIFY);
    EXPECT_EQ(get(knob, GA_ID), 42u);
    EXPECT_EQ(get(knob, GA_UserData), reinterpret_cast<IPTR>(&userData));

    auto *image = reinterpret_cast<Object *>(get(knob, GA_Image));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(OCLASS(image), pictureClass);
    EXPECT_EQ(get(image, IA_Width), 32u);
    EXPECT_EQ(get(image, kColour), 7u);

    struct Flag {
        Tag tag;
        UWORD flag;
    };
    for (const Flag &f : {Flag{GA_Selected, GFLG_SELECTED}, Flag{GA_Disabled, GFLG_DISABLED}}) {
        EXPECT_EQ(get(knob, f.tag), 0u);
        const TagItem on[] = {{f.tag, TRUE}, {TAG_DONE, 0}};
        (void)SetAttrsA(knob, on);
        EXPECT_EQ(get(knob, f.tag), 1u);
        EXPECT_EQ(gadget->Flags & f.flag, f.flag);
        const TagItem off[] = {{f.tag, FALSE}, {TAG_DONE, 0}};
        (void)SetAttrsA(knob, off);
        EXPECT_EQ(gadget->Flags & f.flag, 0);
    }

    RastPort rastPort{};
    gpRender render{GM_RENDER, nullptr, &rastPort, GREDRAW_REDRAW};
    (void)DoMethodA(knob, reinterpret_cast<Msg>(&render));
    gadget->Flags |= GFLG_SELECTED;
    (void)DoMethodA(knob, reinterpret_cast<Msg>(&render));
    EXPECT_EQ(drawn, (std::vector<ULONG>{IDS_NORMAL, IDS_SELECTED}));
    gpHitTest hit{GM_HITTEST, nullptr, {1, 1}};
    EXPECT_EQ(DoMethodA(knob, reinterpret_cast<Msg>(&hit)), GMR_GADGETHIT);

    EXPECT_EQ(pictureClass->cl_ObjectCount, 1u);
    DisposeObject(knob);
    EXPECT_EQ(knobClass->cl_ObjectCount, 0u);
    EXPECT_EQ(pictureClass->cl_ObjectCount, 0u);
}

// Both levels give up half-made objects through the coerced dispose.
TEST_F(Boopsi, FailedCreationLeavesNothingBehind) {
    const TagItem tags[] = {{GA_Width, 10}, {GA_Height, 10}, {kFailImage, TRUE}, {TAG_DONE, 0}};
    EXPECT_EQ(NewObjectA(knobClass, nullptr, tags), nullptr);
    EXPECT_EQ(NewObjectA(pictureClass, nullptr, tags), nullptr);
    EXPECT_EQ(knobClass->cl_ObjectCount, 0u);
    EXPECT_EQ(pictureClass->cl_ObjectCount, 0u);
}

TEST_F(Boopsi, PublicClassesByNameAndTheirLifetime) {
    EXPECT_EQ(NewObjectA(nullptr, "nosuchclass", nullptr), nullptr);
    EXPECT_EQ(MakeClass(nullptr, "nosuchclass", nullptr, 4, 0), nullptr);
    EXPECT_FALSE(FreeClass(pictureClass->cl_Super));  // the system's own

    const TagItem propTags[] = {{PGA_Freedom, FREEVERT}, {PGA_Total, 100}, {PGA_Visible, 10},
                                {PGA_Top, 5},            {GA_ID, 3},       {TAG_DONE, 0}};
    Object *prop = NewObjectA(nullptr, "propgclass", propTags);
    ASSERT_NE(prop, nullptr);
    const TagItem scroll[] = {{PGA_Top, 50}, {PGA_Freedom, FREEHORIZ}, {TAG_DONE, 0}};
    (void)SetAttrsA(prop, scroll);
    EXPECT_EQ(get(prop, PGA_Top), 50u);
    EXPECT_EQ(get(prop, PGA_Freedom), FREEVERT);  // fixed at creation
    EXPECT_EQ(get(prop, PGA_Total), 100u);
    EXPECT_EQ(get(prop, GA_ID), 3u);
    DisposeObject(prop);

    const TagItem sysTags[] = {{SYSIA_Which, 5}, {SYSIA_Size, 1}, {IA_Width, 18}, {TAG_DONE, 0}};
    Object *sys = NewObjectA(nullptr, "sysiclass", sysTags);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(get(sys, SYSIA_Which), 5u);
    EXPECT_EQ(get(sys, IA_Width), 18u);
    DisposeObject(sys);

    // A class made public is found by name until removed; a class with a
    // subclass stays until the subclass goes.
    Class *named = MakeClass("farsighttestclass", nullptr, pictureClass, 8, 0);
    ASSERT_NE(named, nullptr);
    named->cl_Dispatcher.h_Entry = [](Class *cl, Object *o, Msg msg) { return DoSuperMethodA(cl, o, msg); };
    EXPECT_EQ(NewObjectA(nullptr, "farsighttestclass", nullptr), nullptr);
    AddClass(named);
    EXPECT_EQ(named->cl_Flags & CLF_INLIST, CLF_INLIST);
    Object *object = NewObjectA(nullptr, "farsighttestclass", nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(OCLASS(object), named);
    EXPECT_GE(named->cl_InstOffset, pictureClass->cl_InstOffset + sizeof(PictureData));
    DisposeObject(object);
    EXPECT_FALSE(FreeClass(pictureClass));
    RemoveClass(named);
    EXPECT_EQ(NewObjectA(nullptr, "farsighttestclass", nullptr), nullptr);
    EXPECT_TRUE(FreeClass(named));
}

// A gadget object goes into a window's list like any gadget and reports on its own address.
TEST_F(Boopsi, GadgetObjectInAWindowReportsItsRelease) {
    const TagItem tags[] = {{GA_ID, 9},         {GA_Left, 20},       {GA_Top, 30},     {GA_Width, 26},
                            {GA_Height, 26},    {GA_RelVerify, TRUE}, {GA_Immediate, TRUE}, {TAG_DONE, 0}};
    Object *button = NewObjectA(nullptr, "buttongclass", tags);
    ASSERT_NE(button, nullptr);
    Window *window = open("Objects", 0, 0, 200, 100, WFLG_DRAGBAR | WFLG_ACTIVATE);
    ASSERT_NE(window, nullptr);
    auto *gadget = reinterpret_cast<Gadget *>(button);
    AddGList(window, gadget, static_cast<UWORD>(~0), 1, nullptr);
    drain();
    headlessButton(hostOf(window), 1, true, 30, 40, 0);
    headlessButton(hostOf(window), 1, false, 30, 40, 0);
    const auto seen = drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Class, IDCMP_GADGETDOWN);
    EXPECT_EQ(seen[1].Class, IDCMP_GADGETUP);
    EXPECT_EQ(seen[1].address, gadget);
    RemoveGList(window, gadget, 1);
    DisposeObject(button);
}

}  // namespace
