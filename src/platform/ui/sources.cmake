# The retained UI toolkit: canvases, rect transforms, widgets, rich text, event system, drawing.
td_add_sources(td_platform ActionRegistry.cpp Button.cpp Canvas.cpp CanvasScaler.cpp EventSystem.cpp Font.cpp
  Graphic.cpp IconAtlas.cpp Label.cpp RectTransform.cpp RichText.cpp ScrollView.cpp Slider.cpp SpriteAssetTable.cpp
  TextLayout.cpp TouchPointerSource.cpp UIComponents.cpp UIDrawList.cpp UIImage.cpp UILayout.cpp UISystem.cpp
  WorldLabel.cpp)
td_add_sources(td_platform gl/UIRendererGL.cpp)
