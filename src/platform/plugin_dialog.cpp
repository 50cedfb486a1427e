// Save and message dialogs. A path the save dialog returns is granted to the
// page that asked, for one write (plugin_fs.cpp).
#include "platform/ipc.h"
#include "platform/plugins.h"

namespace platform {
namespace {

// Opens GTK dialogs for a page and answers the call later, from the dialog's response signal.
// handle picks save or message, and both read their arguments first, so a refused argument is
// answered without opening anything. The responder then moves to the heap as signal data, because
// the command returns while the dialog is still open. The response handler takes it back into a
// unique_ptr, answers and disposes of the dialog.
struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

Filter read_filter(const nlohmann::json& v) {
  util::RecordFields f(v, "struct DialogFilter", 2, 2);
  return {f.required<std::string>("name", 0), f.required<std::vector<std::string>>("extensions", 1)};
}

struct SaveRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<Filter> filters;
};

SaveRequest read_save(const Args& args) {
  // Absent or null options become an empty object, which leaves every field unset. The value needs
  // its own variable because Args keeps only a reference to it.
  auto options = args.optional<nlohmann::json>("options").value_or(nlohmann::json::object());
  const Args a(options, "save");
  SaveRequest r;
  r.title = a.optional<std::string>("title");
  r.default_path = a.optional<std::string>("defaultPath");
  r.filters = a.optional_with("filters", [](const nlohmann::json& v) {
                 std::vector<Filter> out;
                 for (const auto& item : util::read<std::vector<nlohmann::json>>(v)) out.push_back(read_filter(item));
                 return out;
               }).value_or(std::vector<Filter>{});
  return r;
}

// Null when no window has the caller's label; the dialog then opens without a parent.
GtkWindow* parent_of(App& app, const Invocation& call) {
  WindowEntry* entry = find_window(app, call.window_label);
  return entry ? entry->window : nullptr;
}

struct PendingSave {
  Responder respond;
  WebKitWebView* view;
  // The view's load count when the dialog opened. If the view loads another page meanwhile, the
  // grant still carries the old number and not the new page's.
  uint64_t page;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  try {
    std::optional<std::string> path;
    // Cancelling or closing is not an error: the path stays empty and the page gets null. The same
    // happens when the chooser has no local file name to give.
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        path = name;
        g_free(name);
      }
    }
    if (path) {
      // Granted before the answer, since the page may ask for the write as soon as it knows the
      // path.
      grant_write(pending->view, pending->page, *path);
      pending->respond(Outcome::success(*path));
    } else {
      pending->respond(Outcome::success(nullptr));
    }
  } catch (const std::exception& e) {
    pending->respond(Outcome::failure(e.what()));
  }
  // A native dialog belongs to the code that created it, not to GTK or the parent window; this
  // drops the reference taken in save.
  g_object_unref(dialog);
}

void save(App& app, const Invocation& call, Responder respond) {
  SaveRequest request;
  try {
    request = read_save(Args(call.args, "save"));
  } catch (const ArgError& e) {
    return respond(Outcome::failure(e.text));
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title ? request.title->c_str() : "Save File",
                                                             parent_of(app, call), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                             "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (request.default_path && !request.default_path->empty()) {
    const std::string& path = *request.default_path;
    gchar* base = g_path_get_basename(path.c_str());
    // "/tmp/out/report.pdf" preselects the folder /tmp/out and the name report.pdf. A bare
    // "report.pdf" sets only the name; its dirname would be ".", which would select the process's
    // working directory.
    if (path.find('/') != std::string::npos) {
      gchar* dir = g_path_get_dirname(path.c_str());
      // A folder that does not exist is passed over, and the suggested name is still set.
      if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
      g_free(dir);
    }
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(base);
  }
  for (const auto& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions come without the dot: "png" gives the pattern "*.png".
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  ViewIpc* ipc = view_ipc(call.view);
  // on_save_response owns this from now on and frees it. The page number is read here, not in the
  // handler, so that it names the page that asked.
  auto* pending = new PendingSave{std::move(respond), call.view, ipc ? ipc->page : 0};
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), pending);
  // Returns at once; the choice arrives through the response signal.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// An empty optional equals none of the literals, so a missing kind is shown as information, just
// like "info".
GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
  // The response code is a plain integer, so it can still be read after the dialog is gone.
  // Anything but OK, such as closing the window, answers false.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*respond)(Outcome::success(response == GTK_RESPONSE_OK));
}

void message(App& app, const Invocation& call, Responder respond) {
  std::string text;
  std::optional<std::string> title, kind, ok_label, cancel_label;
  try {
    const Args a(call.args, "message");
    text = a.required<std::string>("message");
    title = a.optional<std::string>("title");
    kind = a.optional_with("kind", [](const nlohmann::json& v) {
      auto k = util::read<std::string>(v);
      // Checked here because message_type would quietly show an unknown kind as information.
      if (k != "info" && k != "warning" && k != "error")
        throw util::ReadError{"unknown variant `" + k + "`, expected one of `info`, `warning`, `error`"};
      return k;
    });
    ok_label = a.optional<std::string>("okLabel");
    cancel_label = a.optional<std::string>("cancelLabel");
  } catch (const ArgError& e) {
    return respond(Outcome::failure(e.text));
  }
  // The text goes through "%s" so that percent signs in it are shown as they are. No stock buttons
  // are asked for, since the labels are set below.
  GtkWidget* dialog = gtk_message_dialog_new(parent_of(app, call), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(kind), GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title ? title->c_str() : app.ctx.package.name.c_str());
  // Without a cancel label the dialog has just the OK button.
  if (cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label ? ok_label->c_str() : "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Moved to the heap because the local responder ends with this function; on_message_response
  // deletes it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new Responder(std::move(respond)));
  gtk_widget_show(dialog);
}

void handle(App& app, const Invocation& call, Responder respond) {
  const std::string_view command = command_part(call.command);
  if (command == "save") return save(app, call, std::move(respond));
  if (command == "message") return message(app, call, std::move(respond));
  respond(Outcome::failure("Command " + call.command + " not found"));
}

}  // namespace

Plugin dialog_plugin() { return {"dialog", {}, handle}; }

}  // namespace platform
