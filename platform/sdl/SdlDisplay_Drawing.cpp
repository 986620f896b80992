// The SDL/OpenGL display driver's clearing and drawing: a clear of the whole target's colour waits for
// the draws that cover it, depth and stencil clears to values the buffers hold already are left out,
// and a draw sends OpenGL only the client arrays that changed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlDisplay_Local.h"

namespace platform::sdl {

namespace {

std::uint64_t clearsSent = 0;

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

}  // namespace

DWORD TriangleCount(const DrawCall& call) {
  switch (call.primitiveType) {
    case D3DPT_TRIANGLELIST:
      return call.indexCount / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return call.indexCount >= 3 ? call.indexCount - 2 : 0;
    default:
      return 0;
  }
}

void TriangleCorners(const DrawCall& call, DWORD n, DWORD corners[3]) {
  DWORD at[3] = {n, n + 1, n + 2};
  if (call.primitiveType == D3DPT_TRIANGLELIST) {
    at[0] = 3 * n;
    at[1] = 3 * n + 1;
    at[2] = 3 * n + 2;
  } else if (call.primitiveType == D3DPT_TRIANGLEFAN) {
    at[0] = 0;
  }
  for (int i = 0; i < 3; ++i) {
    if (call.indices == nullptr) {
      corners[i] = at[i];
    } else {
      corners[i] = call.wideIndices ? static_cast<const std::uint32_t*>(call.indices)[at[i]]
                                    : static_cast<const std::uint16_t*>(call.indices)[at[i]];
    }
  }
}

D3DMATRIX ClipMatrix(const DeviceState& state) {
  auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    const float* x = &a._11;
    const float* y = &b._11;
    float* z = &out._11;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
          sum += x[row * 4 + k] * y[k * 4 + column];
        }
        z[row * 4 + column] = sum;
      }
    }
    return out;
  };
  return multiply(multiply(state.world, state.view), state.projection);
}

void ClipPosition(const DrawCall& call, const D3DMATRIX& toClip, DWORD vertex, float out[3]) {
  float p[3];
  std::memcpy(p, call.vertices + static_cast<std::size_t>(vertex) * call.stride, sizeof(p));
  out[0] = p[0] * toClip._11 + p[1] * toClip._21 + p[2] * toClip._31 + toClip._41;
  out[1] = p[0] * toClip._12 + p[1] * toClip._22 + p[2] * toClip._32 + toClip._42;
  out[2] = p[0] * toClip._14 + p[1] * toClip._24 + p[2] * toClip._34 + toClip._44;
}
HRESULT SdlDisplay::Clear(const DeviceState& state, DWORD flags, D3DCOLOR colour, float depth,
                          DWORD stencil) {
  if (!Current()) {
    return DDERR_NOHWND;
  }
  if (Keeps(state)) {
    KeepClear(state, flags, colour, depth, stencil);
    return DD_OK;
  }
  StopKeeping();
  return ClearNow(state, flags, colour, depth, stencil);
}

HRESULT SdlDisplay::ClearNow(const DeviceState& state, DWORD flags, D3DCOLOR colour, float depth,
                             DWORD stencil) {
  DeleteReleasedTextures();
  ApplyViewport(state);
  const D3DVIEWPORT7& v = state.viewport;
  const bool wholeViewport = v.dwX == 0 && v.dwY == 0 && static_cast<GLint>(v.dwWidth) >= targetWidth_ &&
                             static_cast<GLint>(v.dwHeight) >= targetHeight_;
  // Whole: the clear reaches every pixel of the target (a frame sent again in part reaches only some).
  const bool whole = wholeViewport && ClipIsWhole();
  // Nothing is left out of a recorded frame (its replay stands alone), nor while a frame is sent again in
  // rectangles (a clear that waited would reach only the first).
  const bool leaveOut = armedRecorder == nullptr && ClipIsWhole();
  const DWORD stencilValue = stencil & 0xFF;
  if ((flags & D3DCLEAR_ZBUFFER) != 0 && leaveOut && depthKnown_ && knownDepth_ == depth) {
    flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER);  // it holds that depth already
  }
  if ((flags & D3DCLEAR_STENCIL) != 0 && leaveOut && stencilKnown_ && knownStencil_ == stencilValue) {
    flags &= ~static_cast<DWORD>(D3DCLEAR_STENCIL);
  }
  const bool wholeColour = (flags & D3DCLEAR_TARGET) != 0 && wholeViewport;
  if (wholeColour && leaveOut && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0) {
    // The whole colour waits for the draws: what they cover needs no clear.
    ColourToFloats(colour, waitingColour_);
    clearWaiting_ = true;
    covered_ = {};
    return DD_OK;
  }
  if (wholeColour) {
    clearWaiting_ = false;  // replaced by this one, sent with the depth or stencil
  } else {
    SendWaitingClear();
  }
  if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0) {
    return DD_OK;
  }
  const ClearRect area = ViewportRect(v).Within(Clip());
  if (area.Empty()) {
    return DD_OK;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(area.left, targetHeight_ - area.bottom, area.right - area.left, area.bottom - area.top);
  clipKnown_ = false;
  GLbitfield mask = 0;
  if ((flags & D3DCLEAR_TARGET) != 0) {
    GLfloat c[4];
    ColourToFloats(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) != 0) {
    // The depth buffer is cleared whatever the depth-write state.
    glClearDepth(depth);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
    // Known again only when the whole target holds it.
    depthKnown_ = whole;
    knownDepth_ = depth;
  }
  if ((flags & D3DCLEAR_STENCIL) != 0) {
    glClearStencil(static_cast<GLint>(stencilValue));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
    stencilKnown_ = whole;
    knownStencil_ = stencilValue;
  }
  if (armedRecorder != nullptr) {
    armedRecorder->Clear(mask);
  }
  glClear(mask);
  ++clearsSent;
  // The masks changed above: let the next draw set them from the state again.
  appliedRenderStates_ = 0;
  return DD_OK;
}

HRESULT SdlDisplay::Draw(DeviceState& state, const DrawCall& call) {
  if (!Current()) {
    return DDERR_NOHWND;
  }
  if ((call.vertexFormat & D3DFVF_XYZRHW) != 0) {
    return D3DERR_INVALIDVERTEXFORMAT;
  }
  if (Keeps(state)) {
    KeepDraw(state, call);
    return DD_OK;
  }
  StopKeeping();
  return DrawNow(state, call);
}

HRESULT SdlDisplay::DrawNow(const DeviceState& state, const DrawCall& call) {
  DeleteReleasedTextures();
  ApplyClip();
  ApplyViewport(state);
  ApplyRenderStates(state);
  ApplyTransforms(state);
  ApplyLighting(state, (call.vertexFormat & D3DFVF_NORMAL) != 0, (call.vertexFormat & D3DFVF_DIFFUSE) != 0);
  const int textureSets =
      static_cast<int>((call.vertexFormat & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  ApplyStages(state, textureSets);
  SkipBlendingWhenOpaque(state, call);

  // Only what differs from the context's arrays is sent: most draws change the vertex pointers alone.
  // Addresses as numbers: in a buffer object they are offsets from zero, not pointers into memory.
  const auto base = reinterpret_cast<std::uintptr_t>(ArrayAddress(call.vertices));
  auto at = [base](DWORD offset) { return reinterpret_cast<const void*>(base + offset); };
  const auto stride = static_cast<GLsizei>(call.stride);
  DWORD offset = 12;
  EnableArray(vertexArray_, GL_VERTEX_ARRAY, true);
  if (PointerChanged(vertexArray_, at(0), stride)) {
    glVertexPointer(3, GL_FLOAT, stride, at(0));
  }
  const bool normals = (call.vertexFormat & D3DFVF_NORMAL) != 0;
  EnableArray(normalArray_, GL_NORMAL_ARRAY, normals);
  if (normals) {
    if (PointerChanged(normalArray_, at(offset), stride)) {
      glNormalPointer(GL_FLOAT, stride, at(offset));
    }
    offset += 12;
  } else if (!normalIsZero_) {
    glNormal3f(0.0f, 0.0f, 0.0f);
    normalIsZero_ = true;
  }
  const bool colours = (call.vertexFormat & D3DFVF_DIFFUSE) != 0;
  EnableArray(colourArray_, GL_COLOR_ARRAY, colours);
  if (colours) {
    if (PointerChanged(colourArray_, at(offset), stride)) {
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(offset));
    }
    offset += 4;
  } else if (!colourIsWhite_) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    colourIsWhite_ = true;
  }
  if ((call.vertexFormat & D3DFVF_SPECULAR) != 0) {
    offset += 4;
  }
  for (int unit = 0; unit < textureUnits_; ++unit) {
    const int set = static_cast<int>(state.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    const bool used = unitEnabled_[unit] && set < textureSets;
    ClientArray& coordinates = texCoordArrays_[unit];
    const void* pointer = at(offset + 8 * static_cast<DWORD>(set));
    const bool toggle = !coordinates.enabledKnown || coordinates.enabled != used;
    const bool repoint =
        used && (!coordinates.pointerKnown || coordinates.pointer != pointer || coordinates.stride != stride);
    if (!toggle && !repoint) {
      continue;  // the unit's client state is chosen separately: leave it alone when nothing changes
    }
    ClientUnit(unit);
    EnableArray(coordinates, GL_TEXTURE_COORD_ARRAY, used);
    if (repoint && PointerChanged(coordinates, pointer, stride)) {
      glTexCoordPointer(2, GL_FLOAT, stride, pointer);
    }
  }
  // The samplers follow the stages and this draw's own geometry.
  for (int unit = 0; unit < textureUnits_ && unitEnabled_[unit]; ++unit) {
    const int set = static_cast<int>(state.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    Surface& texture = *state.textures[unit];
    const bool texelForPixel =
        set < textureSets && DrawsTexelForPixel(state, call, unit, call.vertices + offset + 8 * set, texture);
    ApplySampler(unit, texture, state.stageStates[unit], texelForPixel);
  }

  if (clearWaiting_) {
    const ClearRect cover = OpaqueCover(state, call);
    bool merged = false;
    if (!cover.Empty()) {
      ClearRect& c = covered_;
      if (c.Empty() || (cover.left <= c.left && cover.right >= c.right && cover.top <= c.top &&
                        cover.bottom >= c.bottom)) {
        c = cover;  // the first, or one that holds all the others
        merged = true;
      } else if (cover.left <= c.left && cover.right >= c.right && cover.top <= c.bottom &&
                 cover.bottom >= c.top) {
        c.top = std::min(c.top, cover.top);  // a band above or below, as wide
        c.bottom = std::max(c.bottom, cover.bottom);
        merged = true;
      } else if (cover.top <= c.top && cover.bottom >= c.bottom && cover.left <= c.right &&
                 cover.right >= c.left) {
        c.left = std::min(c.left, cover.left);  // a band left or right, as tall
        c.right = std::max(c.right, cover.right);
        merged = true;
      }
    }
    if (!merged) {
      SendWaitingClear();
      ApplyClip();
    } else if (const ClearRect clip = Clip(); covered_.left <= clip.left && covered_.top <= clip.top &&
                                              covered_.right >= clip.right &&
                                              covered_.bottom >= clip.bottom) {
      clearWaiting_ = false;  // the draws replace every pixel: no clear at all
    }
  }
  NoteDepthAndStencilWrites(state);

  const GLenum mode = PrimitiveMode(call.primitiveType);
  if (armedRecorder != nullptr) {
    const bool indexed = call.indices != nullptr;
    armedRecorder->Draw(mode, static_cast<GLsizei>(call.indexCount),
                        indexed ? (call.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT) : 0, call.indices,
                        static_cast<GLsizei>(indexed ? call.vertexCount : call.indexCount));
  }
  if (call.indices == nullptr) {
    glDrawArrays(mode, 0, static_cast<GLsizei>(call.indexCount));
  } else {
    // The layer has checked every index against the vertex count: the range spares OpenGL a scan of
    // its own.
    glDrawRangeElements(mode, 0, call.vertexCount - 1, static_cast<GLsizei>(call.indexCount),
                        call.wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, ArrayAddress(call.indices));
  }
  if (normals) {
    normalIsZero_ = false;
  }
  if (colours) {
    colourIsWhite_ = false;
  }
  return DD_OK;
}
void SdlDisplay::ClearTarget() {
  glDisable(GL_SCISSOR_TEST);
  clipKnown_ = false;
  lastFrameKnown_ = false;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  ++clearsSent;
  clearWaiting_ = false;
  depthKnown_ = stencilKnown_ = true;
  knownDepth_ = 1.0f;
  knownStencil_ = 0;
}

void SdlDisplay::ForgetClearedValues() {
  depthKnown_ = stencilKnown_ = false;
  clearWaiting_ = false;
  lastFrameKnown_ = false;  // what the target holds is not known either
}

void SdlDisplay::NoteDepthAndStencilWrites(const DeviceState& state) {
  const DWORD* rs = state.renderStates;
  // OpenGL writes depth only where the depth test is on.
  if (state.hasDepth && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE &&
      rs[D3DRENDERSTATE_ZWRITEENABLE] != FALSE) {
    depthKnown_ = false;
  }
  if (state.hasStencil && rs[D3DRENDERSTATE_STENCILENABLE] != FALSE &&
      (rs[D3DRENDERSTATE_STENCILWRITEMASK] & 0xFF) != 0) {
    stencilKnown_ = false;
  }
}

SdlDisplay::ClearRect SdlDisplay::OpaqueCover(const DeviceState& state, const DrawCall& call) const {
  const DWORD* rs = state.renderStates;
  // Every fragment of the draw lands, and replaces what is there.
  const bool blends = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != FALSE && !blendSkipped_;
  const bool tested = rs[D3DRENDERSTATE_ALPHATESTENABLE] != FALSE ||
                      (state.hasDepth && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE) ||
                      (state.hasStencil && rs[D3DRENDERSTATE_STENCILENABLE] != FALSE);
  const DWORD triangles = TriangleCount(call);
  if (blends || tested || rs[D3DRENDERSTATE_FILLMODE] == D3DFILL_POINT ||
      rs[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME || call.vertices == nullptr || triangles == 0 ||
      triangles > 16) {
    return {};
  }
  // The corners on the target, in pixels from its top-left corner; all at the same w.
  const D3DMATRIX toClip = ClipMatrix(state);
  const D3DVIEWPORT7& v = state.viewport;
  constexpr int kMostCorners = 48;
  float xs[kMostCorners];
  float ys[kMostCorners];
  int n = 0;
  float firstW = 0.0f;
  for (DWORD t = 0; t < triangles; ++t) {
    DWORD corners[3];
    TriangleCorners(call, t, corners);
    for (DWORD vertex : corners) {
      float clip[3];
      ClipPosition(call, toClip, vertex, clip);
      if (n == 0) {
        firstW = clip[2];
      }
      if (!(clip[2] > 0.0f) || clip[2] != firstW) {
        return {};
      }
      xs[n] = static_cast<float>(v.dwX) + (clip[0] / clip[2] * 0.5f + 0.5f) * static_cast<float>(v.dwWidth);
      ys[n] = static_cast<float>(v.dwY) + (0.5f - clip[1] / clip[2] * 0.5f) * static_cast<float>(v.dwHeight);
      ++n;
    }
  }
  const float left = *std::min_element(xs, xs + n);
  const float right = *std::max_element(xs, xs + n);
  const float top = *std::min_element(ys, ys + n);
  const float bottom = *std::max_element(ys, ys + n);
  // A rectangle: every corner on one of its corners, and two triangles that halve it along a diagonal
  // between them, both facing a way the culling keeps.
  bool halves[4] = {};  // the triangle leaving out corner 0 (top left), 1, 2 or 3 (bottom left)
  for (int t = 0; t < n; t += 3) {
    int corner[3];
    for (int i = 0; i < 3; ++i) {
      const bool atLeft = xs[t + i] == left;
      const bool atTop = ys[t + i] == top;
      if ((!atLeft && xs[t + i] != right) || (!atTop && ys[t + i] != bottom)) {
        return {};
      }
      corner[i] = atTop ? (atLeft ? 0 : 1) : (atLeft ? 3 : 2);
    }
    if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) {
      continue;  // no area
    }
    // Clockwise on the screen (y down) when the cross product is positive.
    const float cross = (xs[t + 1] - xs[t]) * (ys[t + 2] - ys[t]) - (ys[t + 1] - ys[t]) * (xs[t + 2] - xs[t]);
    const DWORD cull = rs[D3DRENDERSTATE_CULLMODE];
    if ((cull == D3DCULL_CW && cross > 0.0f) || (cull == D3DCULL_CCW && cross < 0.0f)) {
      continue;  // culled
    }
    halves[6 - corner[0] - corner[1] - corner[2]] = true;
  }
  if (!((halves[0] && halves[2]) || (halves[1] && halves[3]))) {
    return {};
  }
  // The pixels whose centres lie strictly inside, within the viewport and the target.
  auto first = [](float edge) { return static_cast<GLint>(std::floor(edge - 0.5f)) + 1; };
  auto end = [](float edge) { return static_cast<GLint>(std::ceil(edge - 0.5f)); };
  ClearRect r;
  r.left = std::max({first(left), static_cast<GLint>(v.dwX), GLint{0}});
  r.top = std::max({first(top), static_cast<GLint>(v.dwY), GLint{0}});
  r.right = std::min({end(right), static_cast<GLint>(v.dwX + v.dwWidth), targetWidth_});
  r.bottom = std::min({end(bottom), static_cast<GLint>(v.dwY + v.dwHeight), targetHeight_});
  return r.Empty() ? ClearRect{} : r;
}

void SdlDisplay::SendWaitingClear() {
  if (!clearWaiting_) {
    return;
  }
  clearWaiting_ = false;
  glClearColor(waitingColour_[0], waitingColour_[1], waitingColour_[2], waitingColour_[3]);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const ClearRect clip = Clip();
  auto clear = [&](GLint left, GLint top, GLint right, GLint bottom) {
    const ClearRect area = ClearRect{left, top, right, bottom}.Within(clip);
    if (area.Empty()) {
      return;
    }
    clipKnown_ = false;
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, targetHeight_ - area.bottom, area.right - area.left, area.bottom - area.top);
    if (armedRecorder != nullptr) {
      armedRecorder->Clear(GL_COLOR_BUFFER_BIT);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    ++clearsSent;
  };
  const ClearRect& c = covered_;
  if (c.Empty()) {
    clear(0, 0, targetWidth_, targetHeight_);
  } else {
    clear(0, 0, targetWidth_, c.top);                 // above
    clear(0, c.bottom, targetWidth_, targetHeight_);  // below
    clear(0, c.top, c.left, c.bottom);                // left
    clear(c.right, c.top, targetWidth_, c.bottom);    // right
  }
}

void SdlDisplay::EnableArray(ClientArray& shadow, GLenum array, bool enable) {
  if (shadow.enabledKnown && shadow.enabled == enable) {
    return;
  }
  if (enable) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
  shadow.enabledKnown = true;
  shadow.enabled = enable;
}

bool SdlDisplay::PointerChanged(ClientArray& shadow, const void* pointer, GLsizei stride) {
  if (shadow.pointerKnown && shadow.pointer == pointer && shadow.stride == stride) {
    return false;
  }
  shadow.pointerKnown = true;
  shadow.pointer = pointer;
  shadow.stride = stride;
  return true;
}

void SdlDisplay::ClientUnit(int unit) {
  if (clientUnit_ != unit) {
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    clientUnit_ = unit;
  }
}
std::uint64_t ClearsSent() {
  return clearsSent;
}

}  // namespace platform::sdl
