// The colour chooser on GTK, laid out as the system's own: 48 basic colours, the caller's 16 custom
// colours, and (fully open, or after "色の作成(D) >>") the editor with the hue and saturation field,
// the luminance bar and the hue/saturation/luminance (0-240) and red/green/blue fields. "色の追加(A)"
// puts the edited colour into the chosen custom box and moves on to the next box; OK hands back the
// colour and the custom colours. The stock GTK chooser keeps its custom colours in the desktop's
// settings, where the caller never sees them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/gtk_internal.h"

namespace platform::ui::gtk {
namespace {

// Runs a modal colour dialog whose state is a single Chooser on the stack of RunColorDialog; the
// signal handlers get a pointer to it. Swatch clicks and the red/green/blue fields go through
// SetRgb, while the spectrum, the luminance bar and the hue/saturation/luminance fields go through
// SetHls. Both store the colour in its two forms and end in SyncFields, which refills the number
// fields and queues a redraw. The draw handlers read the Chooser and change nothing in it but the
// cached spectrum picture. The widgets must all exist before the first SetRgb, and the dialog must
// be destroyed before the Chooser goes.
constexpr int kHlsMax = 240, kRgbMax = 255, kHueUndefined = kHlsMax * 2 / 3;
// kLumWidth covers the bar and its arrow: DrawLuminance gives 14 pixels to the bar and leaves 8
// for the arrow.
constexpr int kSpectrumWidth = 192, kSpectrumHeight = 176, kLumWidth = 22;

// Hue, saturation, luminance on the 0-240 scale of the system's chooser (hue 0-239).
struct Hls {
    // The member order is h, l, s, and the braced initialisers rely on it: {hue, luminance,
    // saturation}. The Field enum runs hue, saturation, luminance, so values can't be copied
    // across in sequence.
    int h = 0, l = 0, s = 0;
};

// Integer conversion, rounding at each division. Pure red (255, 0, 0) has hi + lo = 255, so l =
// (61200 + 255) / 510 = 120, s = 240, and h = 40 - 40 = 0.
Hls ToHls(uint32_t rgb) {
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hls o;
    o.l = ((hi + lo) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (hi == lo) {
        o.h = kHueUndefined;
        return o;
    }
    const int d = hi - lo;
    o.s = o.l <= kHlsMax / 2 ? (d * kHlsMax + (hi + lo) / 2) / (hi + lo)
                             : (d * kHlsMax + (2 * kRgbMax - hi - lo) / 2) / (2 * kRgbMax - hi - lo);
    // How far a channel lies below the largest one, scaled to 0-40, a sixth of the hue circle. The
    // largest channel picks the base hue (red 0, green 80, blue 160) and the difference of the
    // other two shifts it by up to 40 either way.
    auto delta = [&](int c) { return ((hi - c) * (kHlsMax / 6) + d / 2) / d; };
    if (r == hi)
        o.h = delta(b) - delta(g);
    else if (g == hi)
        o.h = kHlsMax / 3 + delta(r) - delta(b);
    else
        o.h = 2 * kHlsMax / 3 + delta(g) - delta(r);
    // Reds with more blue than green come out negative. (255, 0, 128) gives 20 - 40 = -20, which
    // wraps to 220.
    if (o.h < 0) o.h += kHlsMax;
    if (o.h >= kHlsMax) o.h -= kHlsMax;
    return o;
}

// One channel's level for a hue already shifted by the caller: it rises from n1 to n2 over 0-40,
// stays at n2 up to 120, falls back by 160 and is n1 for the rest. The added 20 is half the
// divisor 40, for rounding.
int HueToRgb(int n1, int n2, int hue) {
    // A single wrap is enough, since FromHls passes a hue of 0-239 shifted by at most 80, so the
    // range is -80 to 319.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Converts back to red in the low byte, then green, then blue. m2 and m1 are the highest and
// lowest channel levels on the 0-240 scale. For h = 0, l = 120, s = 240 they are 240 and 0; the
// red channel looks up hue 80 and gets 255, green looks up 0 and blue 160, and both get 0.
uint32_t FromHls(const Hls& c) {
    // Without saturation the hue has no effect. The division truncates, so the trip through Hls is
    // not exact: grey 128 becomes l = 120 and comes back as 127.
    if (c.s == 0) {
        const uint32_t v = static_cast<uint32_t>(c.l * kRgbMax / kHlsMax);
        return v | (v << 8) | (v << 16);
    }
    const int m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                      : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * c.l - m2;
    auto channel = [&](int hue) {
        return static_cast<uint32_t>(
            std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
    };
    return channel(c.h + kHlsMax / 3) | (channel(c.h) << 8) | (channel(c.h - kHlsMax / 3) << 16);
}

constexpr uint32_t Ref(int r, int g, int b) {
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

// Six rows of eight, light to dark, greys in the last column.
constexpr std::array<uint32_t, 48> kBasic = {
    Ref(255, 128, 128), Ref(255, 255, 128), Ref(128, 255, 128), Ref(0, 255, 128),   Ref(128, 255, 255),
    Ref(0, 128, 255),   Ref(255, 128, 192), Ref(255, 128, 255), Ref(255, 0, 0),     Ref(255, 255, 0),
    Ref(128, 255, 0),   Ref(0, 255, 64),    Ref(0, 255, 255),   Ref(0, 128, 192),   Ref(128, 128, 192),
    Ref(255, 0, 255),   Ref(128, 64, 64),   Ref(255, 128, 64),  Ref(0, 255, 0),     Ref(0, 128, 128),
    Ref(0, 64, 128),    Ref(128, 128, 255), Ref(128, 0, 64),    Ref(255, 0, 128),   Ref(128, 0, 0),
    Ref(255, 128, 0),   Ref(0, 128, 0),     Ref(0, 128, 64),    Ref(0, 0, 255),     Ref(0, 0, 160),
    Ref(128, 0, 128),   Ref(128, 0, 255),   Ref(64, 0, 0),      Ref(128, 64, 0),    Ref(0, 64, 0),
    Ref(0, 64, 64),     Ref(0, 0, 128),     Ref(0, 0, 64),      Ref(64, 0, 64),     Ref(64, 0, 128),
    Ref(0, 0, 0),       Ref(128, 128, 0),   Ref(128, 128, 64),  Ref(128, 128, 128), Ref(64, 128, 128),
    Ref(192, 192, 192), Ref(64, 0, 64),     Ref(255, 255, 255),
};

// The order is relied on elsewhere: the values in SyncFields and the names and labels in
// BuildEditor follow it, the entries before kRed belong to Hls, and each run of three fills one
// column of the grid.
enum Field { kHue, kSat, kLum, kRed, kGreen, kBlue, kFieldCount };

struct Chooser {
    // Red in the low byte, with the top byte kept zero. SyncFields takes blue as rgb >> 16 without
    // a mask, so a stray top byte would show up in the blue field.
    uint32_t rgb = 0;
    // The same colour as rgb, but kept separately because converting loses detail: black has no
    // hue of its own, yet the one the user chose stays here.
    Hls hls;
    std::array<uint32_t, 16> custom{};
    int slot = 0; // the custom box "色の追加(A)" fills
    // At most one of the two is set, and -1 means no box is ringed. Editing the colour clears both
    // but leaves slot alone, so the edited colour still has a box to go to.
    int selectedBasic = -1, selectedCustom = -1;
    // Set while SyncFields writes the fields, so that OnFieldChanged returns at once.
    bool syncing = false;
    GtkWidget* basic[48] = {};
    GtkWidget* customBox[16] = {};
    GtkWidget* editor = nullptr;
    GtkWidget* define = nullptr;
    GtkWidget* spectrum = nullptr;
    GtkWidget* luminance = nullptr;
    GtkWidget* preview = nullptr;
    GtkWidget* field[kFieldCount] = {};
    // Created by the first DrawSpectrum, so it stays null if the editor is never drawn;
    // RunColorDialog releases it.
    cairo_surface_t* spectrumPicture = nullptr;
};

void SetSource(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
}

void RedrawAll(Chooser& c) {
    for (GtkWidget* w : c.basic)
        gtk_widget_queue_draw(w);
    for (GtkWidget* w : c.customBox)
        gtk_widget_queue_draw(w);
    gtk_widget_queue_draw(c.spectrum);
    gtk_widget_queue_draw(c.luminance);
    gtk_widget_queue_draw(c.preview);
}

// Shows the current colour in the six fields without their change handlers running.
void SyncFields(Chooser& c) {
    // Setting a spin button emits value-changed at once when the value differs. Without the flag,
    // the first changed field would make OnFieldChanged read a mix of new and old values, replace
    // the colour and clear the ringed box.
    c.syncing = true;
    const int values[kFieldCount] = {
        c.hls.h, c.hls.s, c.hls.l, int(c.rgb & 0xFF), int((c.rgb >> 8) & 0xFF), int(c.rgb >> 16)};
    for (int i = 0; i < kFieldCount; ++i)
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(c.field[i]), values[i]);
    c.syncing = false;
    RedrawAll(c);
}

// rgb is kept exactly as given and not rebuilt from hls, so choosing the grey 128 box hands back
// 128 and not 127.
void SetRgb(Chooser& c, uint32_t rgb) {
    c.rgb = rgb & 0xFFFFFF;
    c.hls = ToHls(c.rgb);
    SyncFields(c);
}

// hls is kept as chosen and not recomputed from rgb. Dragging the luminance down to black and up
// again therefore keeps the hue and saturation, where ToHls would have reset them to 160 and 0.
void SetHls(Chooser& c, const Hls& hls) {
    c.hls = hls;
    c.rgb = FromHls(hls);
    SyncFields(c);
}

// A swatch: its colour in a thin dark frame, and a dotted ring when it is the chosen box.
gboolean DrawSwatch(GtkWidget* w, cairo_t* cr, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    const int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "rekta-index"));
    // The kind of box has its own key, because index 0 is stored as a null pointer and looks the
    // same as no data.
    const bool isCustom = g_object_get_data(G_OBJECT(w), "rekta-custom") != nullptr;
    const double width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
    const bool chosen = isCustom ? c->selectedCustom == index : c->selectedBasic == index;
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_rectangle(cr, 2.5, 2.5, width - 5, height - 5);
    cairo_stroke(cr);
    // Painted after the frame and starting half a pixel inside its centre line, so the colour
    // covers the inner part of the stroke.
    SetSource(cr, isCustom ? c->custom[index] : kBasic[index]);
    cairo_rectangle(cr, 3, 3, width - 6, height - 6);
    cairo_fill(cr);
    if (chosen) {
        const double dash = 1;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
        cairo_stroke(cr);
    }
    return TRUE;
}

void OnSwatchClicked(GtkButton* b, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    const int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "rekta-index"));
    if (g_object_get_data(G_OBJECT(b), "rekta-custom")) {
        // A click on a custom box also makes it the next one to be filled; a click on a basic
        // colour leaves slot where it was.
        c->selectedCustom = c->slot = index;
        c->selectedBasic = -1;
        SetRgb(*c, c->custom[index]);
    } else {
        c->selectedBasic = index;
        c->selectedCustom = -1;
        SetRgb(*c, kBasic[index]);
    }
}

// Enter on a colour box is OK, as everywhere in the dialog but on its buttons.
gboolean OnSwatchKey(GtkWidget* w, GdkEventKey* e, gpointer) {
    // Other keys, Space among them, go on to the button's own handling. For Enter, returning TRUE
    // stops the event before the button takes it as a click.
    if (e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter) return FALSE;
    gtk_dialog_response(GTK_DIALOG(gtk_widget_get_toplevel(w)), GTK_RESPONSE_OK);
    return TRUE;
}

GtkWidget* Swatch(Chooser& c, int index, bool isCustom) {
    GtkWidget* button = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 24, 20);
    // Both widgets carry the data because "draw" arrives with the drawing area and "clicked" with
    // the button.
    for (GObject* o : {G_OBJECT(button), G_OBJECT(area)}) {
        g_object_set_data(o, "rekta-index", GINT_TO_POINTER(index));
        if (isCustom) g_object_set_data(o, "rekta-custom", GINT_TO_POINTER(1));
    }
    g_signal_connect(area, "draw", G_CALLBACK(DrawSwatch), &c);
    g_signal_connect(button, "clicked", G_CALLBACK(OnSwatchClicked), &c);
    g_signal_connect(button, "key-press-event", G_CALLBACK(OnSwatchKey), nullptr);
    gtk_container_add(GTK_CONTAINER(button), area);
    gtk_widget_set_name(button, ((isCustom ? "custom-" : "basic-") + std::to_string(index)).c_str());
    // The button's own padding would make the grid twice as wide as the system's.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "button { padding: 0; min-width: 0; min-height: 0; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference, so the provider lives as long as the button needs
    // it.
    g_object_unref(css);
    return button;
}

// Writes rows * 8 pointers to out, which must have room for them: 48 for the basic colours, 16 for
// the custom ones. Boxes run row by row, so index 13 sits in column 5 of row 1, and the index is
// also the position in the colour array.
GtkWidget* SwatchGrid(Chooser& c, int rows, bool isCustom, GtkWidget** out) {
    GtkWidget* grid = gtk_grid_new();
    for (int i = 0; i < rows * 8; ++i) {
        out[i] = Swatch(c, i, isCustom);
        gtk_grid_attach(GTK_GRID(grid), out[i], i % 8, i / 8, 1, 1);
    }
    return grid;
}

gboolean DrawSpectrum(GtkWidget* w, cairo_t* cr, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    // The picture depends on constants alone, with luminance fixed at 120, so it is computed once
    // and reused for later draws.
    if (!c->spectrumPicture) {
        c->spectrumPicture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSpectrumWidth, kSpectrumHeight);
        unsigned char* px = cairo_image_surface_get_data(c->spectrumPicture);
        const int stride = cairo_image_surface_get_stride(c->spectrumPicture);
        for (int y = 0; y < kSpectrumHeight; ++y)
            for (int x = 0; x < kSpectrumWidth; ++x) {
                // Hue runs from 0 to 239 left to right and saturation from 240 down to 0. Cairo's
                // RGB24 wants red in bits 16-23, so red and blue change places when the pixel is
                // stored.
                const uint32_t v = FromHls({x * (kHlsMax - 1) / (kSpectrumWidth - 1), kHlsMax / 2,
                                            kHlsMax - y * kHlsMax / (kSpectrumHeight - 1)});
                *reinterpret_cast<uint32_t*>(px + y * stride + x * 4) =
                    ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            }
        // Cairo must be told that the pixels were written directly and not through its own drawing
        // calls.
        cairo_surface_mark_dirty(c->spectrumPicture);
    }
    cairo_set_source_surface(cr, c->spectrumPicture, 0, 0);
    cairo_paint(cr);
    // The cross at the current hue and saturation.
    const double x = c->hls.h * (kSpectrumWidth - 1) / double(kHlsMax - 1);
    // The inverse of the mapping in PickInSpectrum; the two must change together or the cross will
    // not sit under the pointer.
    const double y = (kHlsMax - c->hls.s) * (kSpectrumHeight - 1) / double(kHlsMax);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2);
    // Four arms from 3 to 9 pixels out, leaving the middle open so that the chosen colour stays
    // visible.
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        cairo_move_to(cr, x + 3 * dx, y + 3 * dy);
        cairo_line_to(cr, x + 9 * dx, y + 9 * dy);
    }
    cairo_stroke(cr);
    (void)w;
    return TRUE;
}

gboolean DrawLuminance(GtkWidget* w, cairo_t* cr, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    const int bar = kLumWidth - 8;
    // Drawn afresh each time, one row per pixel, because the shades depend on the current hue and
    // saturation. The top row is luminance 240, white, and the bottom row 0, black.
    for (int y = 0; y < kSpectrumHeight; ++y) {
        SetSource(cr, FromHls({c->hls.h, kHlsMax - y * kHlsMax / (kSpectrumHeight - 1), c->hls.s}));
        cairo_rectangle(cr, 0, y, bar, 1);
        cairo_fill(cr);
    }
    // The arrow beside the bar at the current luminance.
    const double y = (kHlsMax - c->hls.l) * (kSpectrumHeight - 1) / double(kHlsMax);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, bar + 1, y);
    cairo_line_to(cr, kLumWidth, y - 5);
    cairo_line_to(cr, kLumWidth, y + 5);
    cairo_close_path(cr);
    cairo_fill(cr);
    (void)w;
    return TRUE;
}

gboolean DrawPreview(GtkWidget* w, cairo_t* cr, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    const double width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
    SetSource(cr, c->rgb);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    return TRUE;
}

// Starting from black (h 160, l 0, s 0), a press at the top left corner gives h = 0 and s = 240; l
// is lifted to 120, and the result is pure red. At luminance 0 or 240 every hue gives the same
// black or white, so the pick would have no visible effect.
void PickInSpectrum(Chooser& c, double x, double y) {
    Hls h = c.hls;
    // A drag can go on outside the widget, so the coordinates may be negative or too large; the
    // clamp holds them at the edge.
    h.h = std::clamp(int(x * (kHlsMax - 1) / (kSpectrumWidth - 1) + 0.5), 0, kHlsMax - 1);
    h.s = std::clamp(kHlsMax - int(y * kHlsMax / (kSpectrumHeight - 1) + 0.5), 0, kHlsMax);
    // A colour picked in the field is never black or white, as the system's chooser keeps it.
    if (h.l == 0 || h.l == kHlsMax) h.l = kHlsMax / 2;
    c.selectedBasic = c.selectedCustom = -1;
    SetHls(c, h);
}

// Changes the luminance alone. A press at y = 87 gives 240 - int(119.3 + 0.5) = 121.
void PickInLuminance(Chooser& c, double y) {
    Hls h = c.hls;
    h.l = std::clamp(kHlsMax - int(y * kHlsMax / (kSpectrumHeight - 1) + 0.5), 0, kHlsMax);
    c.selectedBasic = c.selectedCustom = -1;
    SetHls(c, h);
}

// A press or a drag with the first button in the colour field or the luminance bar.
gboolean PickInField(GtkWidget* w, double x, double y, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    if (w == c->spectrum)
        PickInSpectrum(*c, x, y);
    else
        PickInLuminance(*c, y);
    return TRUE;
}

// Other buttons yield FALSE, which lets GTK pass the event on.
gboolean OnFieldPress(GtkWidget* w, GdkEventButton* e, gpointer data) {
    return e->button == 1 && PickInField(w, e->x, e->y, data);
}

gboolean OnFieldMotion(GtkWidget* w, GdkEventMotion* e, gpointer data) {
    return (e->state & GDK_BUTTON1_MASK) && PickInField(w, e->x, e->y, data);
}

void OnFieldChanged(GtkSpinButton* spin, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    // Past this point the change came from the user, by typing or stepping.
    if (c->syncing) return;
    int v[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        v[i] = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(c->field[i]));
    c->selectedBasic = c->selectedCustom = -1;
    // The group of the changed field decides which three values count. The other three still show
    // the previous colour and are ignored until SyncFields rewrites them.
    const bool hls = GTK_WIDGET(spin) == c->field[kHue] || GTK_WIDGET(spin) == c->field[kSat] ||
                     GTK_WIDGET(spin) == c->field[kLum];
    if (hls)
        SetHls(*c, {v[kHue], v[kLum], v[kSat]});
    else
        SetRgb(*c, Ref(v[kRed], v[kGreen], v[kBlue]));
}

// Used for the button and for CC_FULLOPEN alike. The button is disabled because the editor, once
// open, stays open.
void ShowEditor(Chooser& c) {
    gtk_widget_show(c.editor);
    gtk_widget_set_sensitive(c.define, FALSE);
}

void OnDefine(GtkButton*, gpointer data) {
    ShowEditor(*static_cast<Chooser*>(data));
}

// The ring goes to the box just filled while slot moves on, and after box 15 it returns to 0. This
// changes the Chooser's copy; the caller's array is written on OK.
void OnAddCustom(GtkButton*, gpointer data) {
    auto* c = static_cast<Chooser*>(data);
    c->custom[c->slot] = c->rgb;
    c->selectedCustom = c->slot;
    c->selectedBasic = -1;
    c->slot = (c->slot + 1) % 16;
    RedrawAll(*c);
}

// A label can't take the focus itself, so its mnemonic needs a target widget to act on.
GtkWidget* Label(const char* text, GtkWidget* target) {
    GtkWidget* l = gtk_label_new_with_mnemonic(text);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    if (target) gtk_label_set_mnemonic_widget(GTK_LABEL(l), target);
    return l;
}

// Fills in the spectrum, luminance, preview and field pointers of the Chooser, which SyncFields
// and RedrawAll use without a null check.
GtkWidget* BuildEditor(Chooser& c) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* fields = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    c.spectrum = gtk_drawing_area_new();
    c.luminance = gtk_drawing_area_new();
    gtk_widget_set_name(c.spectrum, "spectrum");
    gtk_widget_set_name(c.luminance, "luminance");
    gtk_widget_set_size_request(c.spectrum, kSpectrumWidth, kSpectrumHeight);
    gtk_widget_set_size_request(c.luminance, kLumWidth, kSpectrumHeight);
    for (GtkWidget* w : {c.spectrum, c.luminance}) {
        gtk_widget_set_valign(w, GTK_ALIGN_START);
        // A drawing area doesn't receive button events unless asked to; without this mask the
        // press and drag handlers would not run.
        gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON1_MOTION_MASK);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnFieldPress), &c);
        g_signal_connect(w, "motion-notify-event", G_CALLBACK(OnFieldMotion), &c);
    }
    g_signal_connect(c.spectrum, "draw", G_CALLBACK(DrawSpectrum), &c);
    g_signal_connect(c.luminance, "draw", G_CALLBACK(DrawLuminance), &c);
    gtk_box_pack_start(GTK_BOX(fields), c.spectrum, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(fields), c.luminance, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), fields, FALSE, FALSE, 0);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    GtkWidget* previewBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    c.preview = gtk_drawing_area_new();
    gtk_widget_set_name(c.preview, "preview");
    gtk_widget_set_size_request(c.preview, 56, 44);
    g_signal_connect(c.preview, "draw", G_CALLBACK(DrawPreview), &c);
    gtk_box_pack_start(GTK_BOX(previewBox), c.preview, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(previewBox), gtk_label_new("色"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), previewBox, FALSE, FALSE, 0);

    static const char* const kNames[kFieldCount] = {"hue", "saturation", "lightness", "red", "green", "blue"};
    static const char* const kLabels[kFieldCount] = {
        "色合い(_E):", "鮮やかさ(_S):", "明るさ(_L):", "赤(_R):", "緑(_G):", "青(_U):"};
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 4);
    for (int i = 0; i < kFieldCount; ++i) {
        // Hue is a circle, so it stops at 239, as 240 would be 0 again. Saturation and luminance
        // reach 240, the colour channels 255.
        const int top = i < kRed ? kHlsMax - (i == kHue ? 1 : 0) : kRgbMax;
        c.field[i] = gtk_spin_button_new_with_range(0, top, 1);
        gtk_widget_set_name(c.field[i], kNames[i]);
        gtk_entry_set_width_chars(GTK_ENTRY(c.field[i]), 3);
        gtk_entry_set_activates_default(GTK_ENTRY(c.field[i]), TRUE);
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(c.field[i]), TRUE);
        g_signal_connect(c.field[i], "value-changed", G_CALLBACK(OnFieldChanged), &c);
        // Label and field sit side by side: hue, saturation and luminance in columns 0 and 1, the
        // channels in columns 2 and 3. Green, index 4, lands in row 1.
        gtk_grid_attach(GTK_GRID(grid), Label(kLabels[i], c.field[i]), (i / 3) * 2, i % 3, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), c.field[i], (i / 3) * 2 + 1, i % 3, 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(row), grid, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);

    GtkWidget* add = gtk_button_new_with_mnemonic("色の追加(_A)");
    gtk_widget_set_name(add, "add-custom");
    g_signal_connect(add, "clicked", G_CALLBACK(OnAddCustom), &c);
    gtk_box_pack_start(GTK_BOX(box), add, FALSE, FALSE, 0);
    return box;
}

} // namespace

// Returns true on OK; on any other response info is left unchanged. custColors may be null,
// otherwise it must point to 16 colours.
bool RunColorDialog(ChooseColorInfo& info) {
    Chooser c;
    // White fills the custom boxes when the caller gives no array; colours added then last as long
    // as the dialog.
    c.custom.fill(0xFFFFFF);
    if (info.custColors) std::copy(info.custColors, info.custColors + 16, c.custom.begin());

    GtkWidget* dialog =
        gtk_dialog_new_with_buttons("色の設定", ToplevelOf(info.owner), GTK_DIALOG_MODAL, "OK",
                                    GTK_RESPONSE_OK, "キャンセル", GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    GtkWidget* halves = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(halves), 8);
    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* basicGrid = SwatchGrid(c, 6, false, c.basic);
    GtkWidget* customGrid = SwatchGrid(c, 2, true, c.customBox);
    gtk_box_pack_start(GTK_BOX(left), Label("基本色(_B):", c.basic[0]), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), basicGrid, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), Label("作成した色(_C):", c.customBox[0]), FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(left), customGrid, FALSE, FALSE, 0);
    c.define = gtk_button_new_with_mnemonic("色の作成(_D) >>");
    gtk_widget_set_name(c.define, "define-custom");
    g_signal_connect(c.define, "clicked", G_CALLBACK(OnDefine), &c);
    gtk_box_pack_end(GTK_BOX(left), c.define, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(halves), left, FALSE, FALSE, 0);
    c.editor = BuildEditor(c);
    gtk_box_pack_start(GTK_BOX(halves), c.editor, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), halves, TRUE, TRUE, 0);
    // This must come before no_show_all is set, or the editor's children would be skipped and
    // ShowEditor would open an empty box. Hiding the editor afterwards hides the box alone, so one
    // gtk_widget_show brings everything back.
    gtk_widget_show_all(halves);
    gtk_widget_set_no_show_all(c.editor, TRUE);
    if (info.flags & CC_FULLOPEN)
        ShowEditor(c);
    else
        gtk_widget_hide(c.editor);

    // Black is the start colour without CC_RGBINIT. With white custom boxes it matches none of
    // them and rings basic box 40, whereas a white start colour rings custom box 0 and not basic
    // box 47. Among equal boxes the first wins.
    SetRgb(c, (info.flags & CC_RGBINIT) ? info.rgb : 0);
    // The box of the start colour is the chosen one, a custom box before a basic one.
    if (const auto* at = std::find(c.custom.begin(), c.custom.end(), c.rgb); at != c.custom.end())
        c.selectedCustom = static_cast<int>(at - c.custom.begin());
    else if (const auto* b = std::find(kBasic.begin(), kBasic.end(), c.rgb); b != kBasic.end())
        c.selectedBasic = static_cast<int>(b - kBasic.begin());
    // Adding a colour then starts at the ringed custom box; otherwise it starts at box 0.
    if (c.selectedCustom >= 0) c.slot = c.selectedCustom;

    const bool ok = RunDialog(dialog) == GTK_RESPONSE_OK;
    if (ok) {
        info.rgb = c.rgb;
        if (info.custColors) std::copy(c.custom.begin(), c.custom.end(), info.custColors);
    }
    // The handlers hold a pointer to c, so the widgets must go while c still exists. Releasing the
    // picture after them means no draw can use it any more.
    gtk_widget_destroy(dialog);
    if (c.spectrumPicture) cairo_surface_destroy(c.spectrumPicture);
    return ok;
}

} // namespace platform::ui::gtk
