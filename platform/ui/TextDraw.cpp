// Text through Pango with the Win32 DrawText model.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/Text.h"
#include "platform/ui/DCImpl.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/DrawnText.h"

namespace plat {
namespace sanitizer {
void KeepSuppressions();
}
namespace {

constexpr int kDefaultCharacterHeight = 12;

// The system's own face, and what stands in for it: WenQuanYi Micro Hei has its glyphs. The
// windows place their labels at fixed points laid out for the original, so the stand-in is sized
// with the original's cell height per em (ascent 2167 plus descent 536 in 2048 units): a cell
// height then gives the original's character size, and Latin text keeps the original's width
// where the stand-in's own, smaller cell would draw it about a tenth wider.
constexpr char kStandInFamily[] = "WenQuanYi Micro Hei";
constexpr double kOriginalCellPerEm = (2167.0 + 536.0) / 2048.0;

// The stand-in's Latin letters and punctuation are proportional, but its curly quotation marks
// (U+2018 to U+201F) are its Chinese ones, full-width: "There’s" would show a gap of most of an
// em after the apostrophe. The original draws them narrow, so they come from a Latin face whose
// ascent and descent lie within the stand-in's, leaving the lines' heights as they were. Putting
// a Latin face before the stand-in for all Latin text instead would make the labels' words wider
// and their lines taller than the fixed labels laid out for the original allow.
constexpr char kQuotesFamily[] = "Liberation Sans";

bool IsCurlyQuote(char32_t c) {
    return c >= 0x2018 && c <= 0x201F;
}

bool IsOriginalFace(const std::wstring& face) {
    return face == L"微软雅黑" || EqualsIgnoreCase(face, L"Microsoft YaHei");
}

std::string FamilyOf(const std::wstring& face) {
    if (face.empty() || IsOriginalFace(face)) {
        return kStandInFamily;
    }
    return WideToUtf8(face);
}

// Ascent plus descent of the family per pixel of character height, to turn a Win32 cell height
// into Pango's character size.
double CellPerEm(PangoContext* context, const std::string& family) {
    static std::mutex mutex;
    static std::map<std::string, double> cache;
    std::lock_guard<std::mutex> guard(mutex);
    auto it = cache.find(family);
    if (it != cache.end()) {
        return it->second;
    }
    PangoFontDescription* desc = pango_font_description_from_string(family.c_str());
    pango_font_description_set_absolute_size(desc, 1000.0 * PANGO_SCALE);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, nullptr);
    double cell = (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                  static_cast<double>(PANGO_SCALE) / 1000.0;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(desc);
    if (cell <= 0.1) {
        cell = 1.0;
    }
    cache.emplace(family, cell);
    return cell;
}

double CellPerEmOfFace(PangoContext* context, const std::wstring& face, const std::string& family) {
    return IsOriginalFace(face) ? kOriginalCellPerEm : CellPerEm(context, family);
}

// Pango's font map and caches are per thread, and so are these: one context with fixed font
// options (so that layouts never depend on the cairo target; DCs only translate, never scale),
// and the most recently used layouts, so that repainting the same labels skips shaping.
struct ThreadText {
    PangoContext* context = nullptr;
    struct Entry {
        std::string key;
        PangoLayout* layout;
    };
    std::list<Entry> recent;  // most recent first
    static constexpr size_t kLayouts = 64;

    ThreadText() {
        sanitizer::KeepSuppressions();
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
    }
    ~ThreadText() {
        for (Entry& e : recent) {
            g_object_unref(e.layout);
        }
        g_object_unref(context);
    }
};

ThreadText& Text() {
    thread_local ThreadText text;
    return text;
}

struct CachedDescription {
    Font font;
    PangoFontDescription* desc = nullptr;
};

PangoFontDescription* DescriptionFor(PangoLayout* layout, const Font& font) {
    thread_local CachedDescription cache;
    if (cache.desc != nullptr && cache.font.face == font.face && cache.font.height == font.height &&
        cache.font.weight == font.weight && cache.font.italic == font.italic) {
        return cache.desc;
    }
    if (cache.desc != nullptr) {
        pango_font_description_free(cache.desc);
    }
    std::string family = FamilyOf(font.face);
    double em = kDefaultCharacterHeight;
    if (font.height < 0) {
        em = -font.height;
    } else if (font.height > 0) {
        em = font.height / CellPerEmOfFace(pango_layout_get_context(layout), font.face, family);
    }
    cache.desc = pango_font_description_new();
    pango_font_description_set_family(cache.desc, family.c_str());
    pango_font_description_set_absolute_size(cache.desc, em * PANGO_SCALE);
    pango_font_description_set_weight(cache.desc,
                                      static_cast<PangoWeight>(font.weight > 0 ? font.weight : 400));
    pango_font_description_set_style(cache.desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    cache.font = font;
    return cache.desc;
}

// Each run of curly quotation marks in the UTF-8 text is drawn from kQuotesFamily.
void AddQuotesFace(PangoAttrList* attrs, const std::string& utf8) {
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    const char* run = nullptr;
    for (const char* p = begin;; p = g_utf8_next_char(p)) {
        const bool quote = p < end && IsCurlyQuote(g_utf8_get_char(p));
        if (quote && run == nullptr) {
            run = p;
        } else if (!quote && run != nullptr) {
            PangoAttribute* family = pango_attr_family_new(kQuotesFamily);
            family->start_index = static_cast<guint>(run - begin);
            family->end_index = static_cast<guint>(p - begin);
            pango_attr_list_insert(attrs, family);
            run = nullptr;
        }
        if (p >= end) {
            return;
        }
    }
}

void PrepareLayout(PangoLayout* layout, const Font& font, const std::string& utf8, uint32_t format, int width,
                   int height) {
    pango_layout_set_font_description(layout, DescriptionFor(layout, font));
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_single_paragraph_mode(layout, (format & DT_SINGLELINE) != 0);
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) {
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (font.face.empty() || IsOriginalFace(font.face)) {
        AddQuotesFace(attrs, utf8);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    bool wrap = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
    bool ellipsis = (format & DT_END_ELLIPSIS) != 0;
    pango_layout_set_width(layout, (wrap || ellipsis) && width > 0 ? width * PANGO_SCALE : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    // Ellipsised text keeps one line, or the lines that fit the rectangle when it wraps.
    pango_layout_set_height(layout, ellipsis && wrap && height > 0 ? height * PANGO_SCALE : -1);
    pango_layout_set_alignment(layout, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                       : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
}

// A layout of the text, laid out for the font, format and rectangle; owned by the thread's cache.
PangoLayout* LayoutFor(const Font& font, const std::wstring& text, uint32_t format, int width,
                       int height = -1) {
    std::string utf8 = WideToUtf8(text);
    std::string key = utf8;
    key += '\0';
    key += WideToUtf8(font.face);
    key += '\0';
    for (int v : {font.height, font.weight, font.italic ? 1 : 0, font.underline ? 1 : 0,
                  static_cast<int>(format), width, height}) {
        key += std::to_string(v);
        key += ',';
    }
    ThreadText& t = Text();
    for (auto it = t.recent.begin(); it != t.recent.end(); ++it) {
        if (it->key == key) {
            t.recent.splice(t.recent.begin(), t.recent, it);
            return it->layout;
        }
    }
    if (t.recent.size() >= ThreadText::kLayouts) {
        g_object_unref(t.recent.back().layout);
        t.recent.pop_back();
    }
    PangoLayout* layout = pango_layout_new(t.context);
    PrepareLayout(layout, font, utf8, format, width, height);
    t.recent.push_front(ThreadText::Entry{std::move(key), layout});
    return layout;
}

struct TextObserver {
    std::atomic<bool> set{false};  // the drawing path's only cost when no test observes
    std::mutex mutex;
    std::function<void(const DrawnText&)> observer;
};

TextObserver& Observer() {
    static TextObserver observer;
    return observer;
}

Rect PixelBox(const PangoRectangle& box, int x, int y, Point origin) {
    const int left = x + origin.x + PANGO_PIXELS_FLOOR(box.x);
    const int top = y + origin.y + PANGO_PIXELS_FLOOR(box.y);
    return Rect{left, top, x + origin.x + PANGO_PIXELS_CEIL(box.x + box.width),
                y + origin.y + PANGO_PIXELS_CEIL(box.y + box.height)};
}

void ReportDrawn(PangoLayout* layout, const std::wstring& text, int x, int y, Point origin,
                 const Rect& area) {
    TextObserver& o = Observer();
    if (!o.set.load(std::memory_order_acquire)) {
        return;
    }
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    const DrawnText drawn{text, PixelBox(ink, x, y, origin), PixelBox(logical, x, y, origin), area};
    std::lock_guard<std::mutex> guard(o.mutex);
    if (o.observer) {
        o.observer(drawn);
    }
}

}  // namespace

void SetDrawnTextObserver(std::function<void(const DrawnText&)> observer) {
    TextObserver& o = Observer();
    std::lock_guard<std::mutex> guard(o.mutex);
    o.set.store(static_cast<bool>(observer), std::memory_order_release);
    o.observer = std::move(observer);
}

std::string FontFamilyFor(const std::wstring& face) {
    return FamilyOf(face);
}

int CountMissingGlyphs(const Font& font, const std::wstring& text) {
    return pango_layout_get_unknown_glyphs_count(LayoutFor(font, text, DT_SINGLELINE, -1));
}

Size DC::GetTextExtent(const std::wstring& text) {
    PangoLayout* layout = LayoutFor(impl_->font, text, DT_SINGLELINE, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    return Size{w, h};
}

int DC::DrawText(const std::wstring& text, Rect& rect, uint32_t format) {
    // Only what changes the layout is part of its key: the width matters for wrapping, ellipsis
    // and alignment, the height only for wrapped, ellipsised text.
    bool widthMatters = (format & (DT_WORDBREAK | DT_END_ELLIPSIS)) != 0;
    bool heightMatters = (format & DT_WORDBREAK) != 0 && (format & DT_END_ELLIPSIS) != 0;
    PangoLayout* layout =
        LayoutFor(impl_->font, text, format & ~(DT_CALCRECT | DT_NOCLIP | DT_VCENTER | DT_BOTTOM),
                  widthMatters ? rect.Width() : -1, heightMatters ? rect.Height() : -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    if (format & DT_CALCRECT) {
        rect.right = rect.left + w;
        rect.bottom = rect.top + h;
        return h;
    }
    if (impl_->surface == nullptr) {
        return 0;
    }
    // Without a set width Pango aligns nothing: place the single block ourselves.
    int x = rect.left;
    if (pango_layout_get_width(layout) < 0) {
        if (format & DT_CENTER) {
            x = rect.left + (rect.Width() - w) / 2;
        } else if (format & DT_RIGHT) {
            x = rect.right - w;
        }
    }
    int y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = rect.top + (rect.Height() - h) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect.bottom - h;
        }
    }
    auto* cr = static_cast<cairo_t*>(NativeContext());
    cairo_save(cr);
    if ((format & DT_NOCLIP) == 0) {
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(cr);
    }
    if (impl_->bkMode == OPAQUE) {
        int lw = pango_layout_get_width(layout) < 0 ? w : rect.Width();
        cairo_set_source_rgb(cr, GetRValue(impl_->bkColour) / 255.0, GetGValue(impl_->bkColour) / 255.0,
                             GetBValue(impl_->bkColour) / 255.0);
        cairo_rectangle(cr, x, y, lw, h);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, GetRValue(impl_->textColour) / 255.0, GetGValue(impl_->textColour) / 255.0,
                         GetBValue(impl_->textColour) / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    cairo_surface_flush(impl_->surface);
    ReportDrawn(layout, text, x, y, impl_->origin, impl_->firstClip);
    return h;
}

}  // namespace plat
