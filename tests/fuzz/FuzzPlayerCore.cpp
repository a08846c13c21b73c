// Reads the bytes as the files of a built screen saver with the player core: finds the
// project the way the player does, places every item and reads the bytes of every place
// it calls usable. The project reader is also run over memory, where a failed read must
// leave the project as it was.
#include "FuzzOutputFiles.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "player/ShowInputs.h"

void FuzzSetUp() {}

namespace {

void CheckOneLine(const std::string& text, const char* what)
{
    if (text.empty() || text.find('\n') != std::string::npos)
        FuzzFail(what, QString::fromStdString(text));
}

}  // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const TFuzzOutput output = WriteFuzzOutput(data, size);

    if (output.Form != TFuzzOutput::StandAlone) {
        player::TMemorySource source(output.Project);
        player::TPlayerProject project;
        project.Title = "before";
        std::uint64_t end = 0;
        const auto probe = [](const std::string& name) { return name.size() % 2 == 0; };
        const player::TProjectError read = player::ReadProject(source, 0, source.Size(), project, &end, probe);
        if (read == player::TProjectError::None && end > source.Size())
            FuzzFail("the project ends past its limit");
        if (read != player::TProjectError::None && (project.Title != "before" || !project.MediaList.empty()))
            FuzzFail("a failed read changed the project");
    }

    player::TShowInputs inputs;
    std::string error;
    if (!player::LocateShowInputs(output.Program, inputs, error)) {
        CheckOneLine(error, "a reason that is not one line");
        return 0;
    }
    if (inputs.ProjectStart > inputs.DataLimit && inputs.Form == player::TOutputForm::StandAlone)
        FuzzFail("the project starts past the data");
    for (const player::TPlaceReport& report : player::DescribePlaces(inputs)) {
        const player::TItemPlace& place = report.Place;
        std::vector<unsigned char> bytes;
        std::string reason;
        switch (place.Kind) {
        case player::TPlaceKind::Missing:
            CheckOneLine(place.Problem, "a missing place without a reason");
            if (player::ReadPlace(place, bytes, reason))
                FuzzFail("a missing place reads");
            break;
        case player::TPlaceKind::Range:
            if (place.Offset + place.Size > inputs.DataLimit)
                FuzzFail("a usable range past the data");
            if (!player::ReadPlace(place, bytes, reason) || bytes.size() != place.Size)
                FuzzFail("a usable range does not read", QString::fromStdString(reason));
            break;
        case player::TPlaceKind::File:
            // Unpacked items name any file of this machine; only the entries beside the
            // program are read.
            if (place.Where.rfind("entry ", 0) == 0 && !IsInsideFolder(place.Path, output.Folder))
                FuzzFail("a separate entry outside the output's folder", QString::fromStdString(place.Path));
            if (IsInsideFolder(place.Path, output.Folder) && !player::ReadPlace(place, bytes, reason))
                FuzzFail("an entry beside the program does not read", QString::fromStdString(reason));
            break;
        case player::TPlaceKind::Address:
            break;
        }
    }
    return 0;
}
