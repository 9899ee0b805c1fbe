// The page's own answers to what SDL asks the browser.
mergeInto(LibraryManager.library, {
  // The canvas's pixels per CSS pixel: the page caps it (fistfallPixelRatio in page-pre.js).
  emscripten_get_device_pixel_ratio: function () {
    return Module.fistfallPixelRatio ? Module.fistfallPixelRatio() : ((typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0);
  },
});
