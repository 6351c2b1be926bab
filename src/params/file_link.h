// params/file_link.h: parameters that name a file of the document by its key.
//
// DS_FileLink3 holds a FileKey (default: empty name, stamp 0); its record field is the key's
// name (string) then its stamp (int64), read without notifying its controllers (a class lists
// it with FieldList::link). The resource
// manager resolves keys to textures, effects and meshes; a link only names. DS_ImageFileLink
// (a picture) carries its own mirror controller of the key; DS_HLSLEffectFile and DS_MeshFile
// only say what the key is for.
// Interactive editing of a link (choosing a new file) belongs to the authoring tool and is not
// offered here.
// Depends on params/file_key.h, params/media_param.h, params/undo_ctrl.h. Single-threaded.
#pragma once

#include "params/file_key.h"
#include "params/media_param.h"
#include "params/undo_ctrl.h"

class DS_FileLink3 : public MediaParamTB<params::FileKey> {
public:
    DS_FileLink3() = default;
    explicit DS_FileLink3(params::FileKey key) : MediaParamTB<params::FileKey>(std::move(key)) {}

    [[nodiscard]] const params::FileKey& key() const { return value(); }
};

class DS_ImageFileLink : public DS_FileLink3 {
public:
    using UndoImage = UndoCtrlT<params::FileKey>;

    DS_ImageFileLink() { attach_mirror(); }
    explicit DS_ImageFileLink(params::FileKey key) : DS_FileLink3(std::move(key)) { attach_mirror(); }
    DS_ImageFileLink(const DS_ImageFileLink& other) : DS_FileLink3(other) { attach_mirror(); }

    [[nodiscard]] const UndoImage& mirror() const { return mirror_; }

private:
    void attach_mirror()
    {
        attach(mirror_);
        mirror_.value_changed(nullptr);
    }

    UndoImage mirror_;
};

class DS_HLSLEffectFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
};

class DS_MeshFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
};
