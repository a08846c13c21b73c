// Reads the bytes as the files of a built screen saver with the player program's reader:
// finds the project the way the program does and places every item; every place is
// described, and an entry without a problem was found beside the program.
#include "FuzzOutputFiles.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "stubs/TPlayerInputs.h"

#include <QDir>

void FuzzSetUp() {}

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const TFuzzOutput output = WriteFuzzOutput(data, size);
    TPlayerInputs inputs;
    QString error;
    if (!LocatePlayerInputs(QString::fromStdString(output.Program), inputs, error)) {
        if (error.isEmpty() || error.contains(QLatin1Char('\n')))
            FuzzFail("a reason that is not one line", error);
        return 0;
    }
    if (!inputs.Project)
        FuzzFail("inputs found without a project");
    for (const TItemPlace& place : DescribePlaces(inputs)) {
        if (place.Where.isEmpty())
            FuzzFail("a place without a description", place.Role);
        if (place.Where.startsWith(QLatin1String("entry ")) && place.Problem.isEmpty() &&
            !place.Where.contains(QLatin1String("(file ")))
            FuzzFail("an entry found without its file", place.Where);
    }
    return 0;
}
