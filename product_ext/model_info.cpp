// The description of a phone model by its type designator: name, connection
// devices, picture and function flags, from a fixed table.
#include <vector>

#include "product/out_args.h"
#include "product_ext/sample_product_ext.h"
#include "rvx/result_codes.h"
#include "values/text.h"

namespace rvx {
namespace {

constexpr wchar_t kPhoneNotFoundText[] = L"Phone not found";
// The QH models show the first sample model's picture.
constexpr wchar_t kSharedPictureModel[] = L"SamplePhoneModel1 (PH-1)";

struct ModelRow {
    const wchar_t* designator;
    const wchar_t* name;
    std::vector<const wchar_t*> devices;
    // The picture of this model name; null: the name the host's object gives back.
    const wchar_t* pictureOf;
    int flags[6];  // flag 1 to flag 6
};

const std::vector<ModelRow>& ModelRows() {
    static const std::vector<ModelRow> rows = {
        {L"PH-1",
         L"SamplePhoneModel1 (PH-1)",
         {L"PH-1 ConnectionDevice1", L"PH-1 ConnectionDevice2"},
         nullptr,
         {0, 1, 1, 0, 1, 0}},
        {L"PH-2",
         L"SamplePhoneModel2 (PH-2)",
         {L"PH-2 ConnectionDevice1", L"PH-2 ConnectionDevice2"},
         nullptr,
         {0, 1, 1, 0, 1, 0}},
        {L"QH-105", L"Orvel S30(QH-105)", {L"LC-201"}, kSharedPictureModel, {1, 1, 1, 1, 1, 1}},
        {L"QH-106", L"Orvel S30i(QH-106)", {L"LC-201"}, kSharedPictureModel, {1, 1, 1, 1, 1, 1}},
    };
    return rows;
}

const ModelRow* FindRow(const std::wstring& designator) {
    for (const ModelRow& row : ModelRows())
        if (designator == row.designator) return &row;
    return nullptr;
}

// Flags 2, 3, 4, 6, 5, 1: the order the host has always seen them set in.
void SetFlags(IFunctionSupport& support, const int (&flags)[6]) {
    support.SetSupportFlag2(flags[1]);
    support.SetSupportFlag3(flags[2]);
    support.SetSupportFlag4(flags[3]);
    support.SetSupportFlag6(flags[5]);
    support.SetSupportFlag5(flags[4]);
    support.SetSupportFlag1(flags[0]);
}

}  // namespace

void CSampleProductExt::WriteModelPicture(IModelInfo& model, const std::wstring& modelName) const {
    std::vector<char> picture;
    if (services_.readModelImage && services_.readModelImage(modelName, picture)) {
        model.SetImage(picture.data(), static_cast<unsigned int>(picture.size()));
        return;
    }
    const char none = 0;
    model.SetImage(&none, 1);
}

int CSampleProductExt::GetModelInfo(const wchar_t* designator, IModelInfo* model, IString* errorText) {
    const ModelRow* row = FindRow(TextOrEmpty(designator));
    if (!row) {
        SetText(errorText, kPhoneNotFoundText);
        return kResultPhoneNotFound;
    }
    if (!model) return kResultMissingArgument;
    model->SetDisplayName(row->name);
    for (const wchar_t* device : row->devices)
        if (IStringList* devices = model->GetConnectionDevices()) devices->Add(device);
    WriteModelPicture(*model, row->pictureOf ? std::wstring(row->pictureOf) : TextOrEmpty(model->GetDisplayName()));
    if (IFunctionSupport* support = model->GetFunctionSupport()) SetFlags(*support, row->flags);
    return kResultSuccess;
}

}  // namespace rvx
