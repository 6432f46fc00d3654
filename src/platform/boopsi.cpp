#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "boopsi_private.h"

namespace {

// What precedes every object: the class it was made of sits just before the
// object's address, and the block starts kHeaderSpace bytes before it.
struct ObjectHeader {
    MinNode o_Node;
    Class *o_Class;
};

// Every level's instance data starts on this boundary, so that any level's
// record is aligned whatever size the levels below it have.
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t roundUp(size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }
constexpr size_t kHeaderSpace = roundUp(sizeof(ObjectHeader));

// Marks the system's own classes, which live in static storage.
constexpr ULONG kSystemClass = 0x80000000UL;

constexpr std::array<SystemClassSpec, 6> kSystemClasses{{
    {"rootclass", -1, 0, rootDispatch},
    {"imageclass", 0, sizeof(Image), imageDispatch},
    {"gadgetclass", 0, sizeof(GadgetData), gadgetDispatch},
    {"buttongclass", 2, 0, buttonDispatch},
    {"propgclass", 2, sizeof(PropData), propDispatch},
    {"sysiclass", 1, sizeof(SysImageData), sysImageDispatch},
}};

ObjectHeader *headerOf(Object *object) { return reinterpret_cast<ObjectHeader *>(object) - 1; }

void linkClass(Class *cl, Class *super, ULONG instanceSize) {
    cl->cl_Super = super;
    if (super != nullptr) {
        cl->cl_InstOffset = static_cast<UWORD>(roundUp(size_t{super->cl_InstOffset} + super->cl_InstSize));
        ++super->cl_SubclassCount;
    }
    cl->cl_InstSize = static_cast<UWORD>(instanceSize);
}

std::vector<Class *> &publicClasses() {
    static std::vector<Class *> classes = [] {
        static std::array<Class, kSystemClasses.size()> storage{};
        std::vector<Class *> list;
        for (size_t i = 0; i < kSystemClasses.size(); ++i) {
            const SystemClassSpec &spec = kSystemClasses[i];
            Class *cl = &storage[i];
            cl->cl_Dispatcher.h_Entry = spec.dispatch;
            cl->cl_ID = spec.id;
            cl->cl_Flags = CLF_INLIST | kSystemClass;
            linkClass(cl, spec.superIndex >= 0 ? &storage[static_cast<size_t>(spec.superIndex)] : nullptr,
                      spec.instanceSize);
            list.push_back(cl);
        }
        return list;
    }();
    return classes;
}

Class *findPublicClass(ClassID id) {
    if (id == nullptr) return nullptr;
    for (Class *cl : publicClasses()) {
        if (std::strcmp(cl->cl_ID, id) == 0) return cl;
    }
    return nullptr;
}

IPTR dispatch(Class *cl, Object *object, Msg msg) {
    if (cl == nullptr || cl->cl_Dispatcher.h_Entry == nullptr || msg == nullptr) return 0;
    return cl->cl_Dispatcher.h_Entry(cl, object, msg);
}

}  // namespace

Class *OCLASS(Object *object) { return headerOf(object)->o_Class; }

Class *MakeClass(ClassID id, ClassID superId, Class *superClass, ULONG instanceSize, ULONG flags) {
    Class *super = superClass != nullptr ? superClass : findPublicClass(superId);
    if (super == nullptr) return nullptr;
    // The whole object must stay addressable by the 16-bit instance offsets.
    if (instanceSize > 0xFFFF || roundUp(size_t{super->cl_InstOffset} + super->cl_InstSize) + instanceSize > 0xFFFF) {
        return nullptr;
    }
    auto *cl = static_cast<Class *>(AllocVec(sizeof(Class), MEMF_CLEAR));
    if (cl == nullptr) return nullptr;
    cl->cl_ID = id;
    cl->cl_Flags = flags & ~(CLF_INLIST | kSystemClass);
    linkClass(cl, super, instanceSize);
    return cl;
}

void AddClass(Class *cl) {
    if (cl == nullptr || (cl->cl_Flags & CLF_INLIST) || cl->cl_ID == nullptr) return;
    publicClasses().push_back(cl);
    cl->cl_Flags |= CLF_INLIST;
}

void RemoveClass(Class *cl) {
    if (cl == nullptr || (cl->cl_Flags & CLF_INLIST) == 0 || (cl->cl_Flags & kSystemClass)) return;
    auto &classes = publicClasses();
    classes.erase(std::remove(classes.begin(), classes.end(), cl), classes.end());
    cl->cl_Flags &= ~CLF_INLIST;
}

BOOL FreeClass(Class *cl) {
    if (cl == nullptr || (cl->cl_Flags & kSystemClass)) return FALSE;
    if (cl->cl_ObjectCount != 0 || cl->cl_SubclassCount != 0) return FALSE;
    RemoveClass(cl);
    if (cl->cl_Super != nullptr) --cl->cl_Super->cl_SubclassCount;
    FreeVec(cl);
    return TRUE;
}

Object *NewObjectA(Class *cl, ClassID id, const TagItem *tags) {
    if (cl == nullptr) cl = findPublicClass(id);
    if (cl == nullptr) return nullptr;
    opSet message{OM_NEW, const_cast<TagItem *>(tags), nullptr};
    return reinterpret_cast<Object *>(
        dispatch(cl, reinterpret_cast<Object *>(cl), reinterpret_cast<Msg>(&message)));
}

void DisposeObject(Object *object) {
    if (object == nullptr) return;
    BoopsiMsg message{OM_DISPOSE};
    (void)DoMethodA(object, &message);
}

IPTR SetAttrsA(Object *object, const TagItem *tags) {
    if (object == nullptr) return 0;
    opSet message{OM_SET, const_cast<TagItem *>(tags), nullptr};
    return DoMethodA(object, reinterpret_cast<Msg>(&message));
}

ULONG GetAttr(ULONG attrId, Object *object, IPTR *storage) {
    if (object == nullptr || storage == nullptr) return 0;
    opGet message{OM_GET, attrId, storage};
    return DoMethodA(object, reinterpret_cast<Msg>(&message)) != 0 ? 1 : 0;
}

IPTR DoMethodA(Object *object, Msg msg) {
    if (object == nullptr) return 0;
    return dispatch(OCLASS(object), object, msg);
}

IPTR DoSuperMethodA(Class *cl, Object *object, Msg msg) {
    if (cl == nullptr || object == nullptr) return 0;
    return dispatch(cl->cl_Super, object, msg);
}

IPTR CoerceMethodA(Class *cl, Object *object, Msg msg) {
    if (object == nullptr) return 0;
    return dispatch(cl, object, msg);
}

// The root of every chain: it makes and frees the object's memory, with the
// instance data of every level zero-filled.
IPTR rootDispatch(Class *, Object *object, Msg msg) {
    switch (msg->MethodID) {
    case OM_NEW: {
        auto *made = reinterpret_cast<Class *>(object);
        const size_t size = kHeaderSpace + size_t{made->cl_InstOffset} + made->cl_InstSize;
        auto *block = static_cast<UBYTE *>(AllocVec(static_cast<ULONG>(size), MEMF_CLEAR));
        if (block == nullptr) return 0;
        auto *result = reinterpret_cast<Object *>(block + kHeaderSpace);
        headerOf(result)->o_Class = made;
        ++made->cl_ObjectCount;
        return reinterpret_cast<IPTR>(result);
    }
    case OM_DISPOSE: {
        ObjectHeader *header = headerOf(object);
        --header->o_Class->cl_ObjectCount;
        FreeVec(reinterpret_cast<UBYTE *>(object) - kHeaderSpace);
        return 0;
    }
    default: return 0;
    }
}
