#include "device/DecoderTables.h"

namespace {

const DecoderEntry kVideoSet2 = {
    {0xDD1C057A, 0xFE99, 0x477C, {0x83, 0x5F, 0x3A, 0x89, 0xEF, 0x57, 0x7C, 0x7F}}, L"Video Decoder"};
const DecoderEntry kVideoSet7 = {
    {0x276933B3, 0x6A5A, 0x47E5, {0xA7, 0x71, 0x8E, 0x42, 0x22, 0x31, 0x27, 0xA4}}, L"HyperVideoFilter"};

const DecoderEntry kAudioSet1 = {
    {0x7E2E0DC1, 0x31FD, 0x11D2, {0x9C, 0x21, 0x00, 0x10, 0x4B, 0x38, 0x01, 0xF6}}, L"Audio Decoder"};
// The name is the one the splitter looks for.
const DecoderEntry kAudioSet2 = {
    {0xBB9DFB08, 0x373E, 0x49C6, {0x88, 0xF8, 0xC6, 0x53, 0x85, 0x89, 0xF8, 0xD9}}, L"Audio Deocder"};
const DecoderEntry kAudioSet3 = {
    {0xE32C3B01, 0xC81B, 0x4D01, {0x8A, 0xD4, 0x2B, 0x93, 0xF7, 0xFA, 0x54, 0x4C}}, L"Audio Decoder"};
const DecoderEntry kAudioSet4 = {
    {0x3C78B8E2, 0x6C4D, 0x11D1, {0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x88}}, L"Audio Decoder"};
const DecoderEntry kAudioSet5 = {
    {0x51653990, 0x57B3, 0x11CF, {0x8E, 0xB1, 0x02, 0x60, 0x8C, 0x9B, 0xAB, 0xA2}}, L"Audio Decoder"};
const DecoderEntry kAudioSet7 = {
    {0xEEC0BA4A, 0x8D31, 0x429B, {0xAD, 0x1D, 0x4A, 0x6C, 0xE1, 0xEC, 0x9D, 0xF7}}, L"HyperAudioFilter"};

const DecoderEntry kH264Set2 = {
    {0x7F65F370, 0x1A3D, 0x4175, {0xB2, 0xEC, 0xEA, 0x64, 0x04, 0x21, 0xA7, 0x8F}}, L"Cyberlink H.264 Deocder"};
const DecoderEntry kH264Set5 = {
    {0xB16D8CF7, 0x82CB, 0x4AEB, {0xA3, 0x90, 0xB5, 0xD9, 0x5A, 0xE0, 0xFF, 0x84}}, L"NewSoft H.264 Deocder"};
const DecoderEntry kH264Set5Post = {
    {0x21CAED0D, 0x0F77, 0x4B06, {0x9D, 0x80, 0xE6, 0xEC, 0x4C, 0xA7, 0x9C, 0x1F}}, L"Video Decoder"};
const DecoderEntry kH264Set6 = {
    {0x535FD577, 0x2F68, 0x4FDC, {0x93, 0x4D, 0xCE, 0xB0, 0x64, 0x2D, 0x0D, 0x33}}, L"MainConcept H.264 Deocder"};

}  // namespace

const DecoderEntry* VideoDecoderOfSet(int mpeg2Set) {
    switch (mpeg2Set) {
    case 2:
        return &kVideoSet2;
    case 7:
        return &kVideoSet7;
    default:
        return nullptr;
    }
}

const DecoderEntry* AudioDecoderOfSet(int mpeg2Set) {
    switch (mpeg2Set) {
    case 1:
        return &kAudioSet1;
    case 2:
        return &kAudioSet2;
    case 3:
        return &kAudioSet3;
    case 4:
        return &kAudioSet4;
    case 5:
        return &kAudioSet5;
    case 7:
        return &kAudioSet7;
    default:
        return nullptr;
    }
}

int NormalisedH264Set(int h264Set) { return h264Set == 2 || h264Set == 5 || h264Set == 6 ? h264Set : 2; }

int H264DecodersOfSet(int h264Set, const DecoderEntry** first, const DecoderEntry** second) {
    *second = nullptr;
    switch (NormalisedH264Set(h264Set)) {
    case 5:
        *first = &kH264Set5;
        *second = &kH264Set5Post;
        return 2;
    case 6:
        *first = &kH264Set6;
        return 1;
    default:
        *first = &kH264Set2;
        return 1;
    }
}
