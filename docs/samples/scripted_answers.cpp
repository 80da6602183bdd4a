// Running headless: every question the program would ask a person (message
// dialogs, input queries, modal forms) is answered by a script set up
// beforehand, and every question asked is recorded. A question with no
// answer waiting fails at once with EUnansweredQuestion; nothing hangs.
#include <cstdio>
#include <string>

#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"

int main() {
  using namespace plat;
  Automation().AnswerWith(mrYes);
  Automation().AnswerInput("Smith");

  const TModalResult answer = MessageDlg("Delete the record?", mtConfirmation, {mbYes, mbNo}, 0);
  std::string name = "nobody";
  const bool typed = InputQuery("Customer", "Name:", name);

  for (const auto& question : Automation().Questions())
    std::printf("asked \"%s\", answered \"%s\"\n", question.Text.c_str(), question.Answer.c_str());

  bool unanswered = false;
  try {
    MessageDlg("Nobody will answer this", mtInformation, {mbOK}, 0);
  } catch (const EUnansweredQuestion& e) {
    unanswered = true;
    std::printf("no answer waiting: %s\n", e.Message().c_str());
  }
  return answer == mrYes && typed && name == "Smith" && unanswered ? 0 : 1;
}
